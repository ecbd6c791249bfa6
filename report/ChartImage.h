// The program's own chart service: draws the pie chart a report image element asks for.
#pragma once

#include <string>
#include <string_view>

namespace vesmar {

// Takes the query of a chart request (what follows "/chart?", e.g. "chs=1000x300&cht=p3&
// chd=t:75.00,25.00&chl=a|b") and returns an SVG image. A broken or hostile query gives a small
// error image; the size is capped at 300,000 pixels.
std::string RenderChartSvg(std::string_view query);

}  // namespace vesmar
