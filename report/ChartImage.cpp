/*
 * Turns a chart query into an SVG image: a parsed request is drawn as a pie, and a refused query
 * becomes an error image with its reason.
 */
#include "report/ChartImage.h"

#include "report/ChartQuery.h"
#include "report/PieChartSvg.h"

namespace vesmar {

std::string RenderChartSvg(std::string_view query) {
    const auto parsed = ParseChartQuery(query);
    if (const auto* error = std::get_if<ChartQueryError>(&parsed)) {
        return DrawChartError(error->reason);
    }
    return DrawPieChart(std::get<ChartRequest>(parsed));
}

}  // namespace vesmar
