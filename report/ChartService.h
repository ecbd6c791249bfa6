// The chart image service the report's image elements point at (scheme and host, no trailing
// slash). Set at build time with -DVESMAR_CHART_SERVICE_BASE_URL=...; by default the program's
// own service, which draws the charts locally and sends nothing off the machine.
#pragma once

#include <string_view>

namespace vesmar {

inline constexpr std::u16string_view ChartServiceBaseUrl = VESMAR_CHART_SERVICE_BASE_URL;

}  // namespace vesmar
