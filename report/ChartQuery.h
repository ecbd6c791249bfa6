// The query of a chart request: written from a report table's pie, and read and checked (image
// size, pie kind, slice values and labels). Everything a request can claim is bounded here,
// before anything is drawn.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/PieSlices.h"

namespace vesmar {

// The query a report asks the chart service for its table's pie: a 1000x300 three-dimensional
// pie, "chs=1000x300&cht=p3&chd=t:VALUES&chl=LABELS", the values with two decimals and the
// labels percent-escaped (the rest's as it is: the service has always read it so; a label too
// long to escape is empty). The window's scheme handler looks the shown queries up by it.
std::u16string PieChartQuery(std::span<const PieSlice> slices);

// The public chart service's own limits on an image, and ours on what a request may carry.
inline constexpr int kMaxChartPixels = 300000;
inline constexpr int kMaxChartSide = 1000;
inline constexpr std::size_t kMaxChartSlices = 100;
inline constexpr std::size_t kMaxChartQueryBytes = 64 * 1024;

enum class ChartKind { kPie, kPie3D };

struct ChartRequest {
    int width = 0;
    int height = 0;
    ChartKind kind = ChartKind::kPie3D;
    std::vector<double> values;  // finite, not negative; at most kMaxChartSlices
    // Percent-decoded, one per value (missing ones empty); characters XML cannot carry are
    // replaced by U+FFFD.
    std::vector<std::u16string> labels;
};

// Why a query was refused; a fixed English text.
struct ChartQueryError {
    std::string_view reason;
};

// Reads "chs=WxH&cht=p3|p&chd=t:v1,v2,...&chl=l1|l2|..." (parameters in any order, unknown ones
// ignored, chl optional). Labels are split at '|' before they are percent-decoded, so that an
// escaped "%7c" stays inside its label; a '%' without two hex digits after it is a plain '%',
// and escapes that decode to malformed UTF-8 refuse the request.
std::variant<ChartRequest, ChartQueryError> ParseChartQuery(std::string_view query);

// Each "%xx" with two hex digits becomes its byte; any other '%' stays a '%' (the page writes a
// caption's '%' unescaped, and browsers pass it on as it is).
std::string PercentDecode(std::string_view text);

}  // namespace vesmar
