// Draws a checked chart request as an SVG pie: a tilted ellipse with side walls for the
// three-dimensional kind, one colour per slice, each label beside its slice on a leader line.
#pragma once

#include <string>
#include <string_view>

#include "report/ChartQuery.h"

namespace vesmar {

std::string DrawPieChart(const ChartRequest& request);

// The small image shown instead of a chart that cannot be drawn; reason is a fixed text.
std::string DrawChartError(std::string_view reason);

}  // namespace vesmar
