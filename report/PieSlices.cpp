/*
 * Prepares a pie's data and geometry: its slices, each with a percentage, plus an Others slice for
 * the rows past kPieEntrySlices; the angles that bound the slices; their colours; the ellipse; and
 * the label spots. Values pass through the chart query's two-decimal text, so the angles match the
 * numbers the query carries.
 */
#include "report/PieSlices.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

#include "report/DecimalText.h"
#include "report/DurationText.h"

namespace vesmar {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The three-dimensional pie is seen from above at a slant: its height over its width, and the
// thickness of its wall, both relative to the horizontal radius.
constexpr double kTilt = 0.45;
constexpr double kWallDepth = 0.12;

std::int64_t TruncateToSeconds(double value) {
    // Saturates where the conversion would be undefined; recording never comes near it.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Below 2^63 in magnitude the cast truncates toward zero: 12.9 gives 12 and -12.9 gives -12.
    if (std::isnan(value)) return 0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::vector<PieSlice> PieSlices(std::span<const ReportEntry> rows, std::int64_t total) {
    std::vector<PieSlice> slices;
    // The own slices' seconds are summed in float; the Others slice is the total, also as a float,
    // minus that sum.
    float accumulator = 0.0f;
    const std::size_t own = std::min(rows.size(), kPieEntrySlices);
    slices.reserve(own + 1);
    for (std::size_t k = 0; k < own; ++k) {
        const ReportEntry& row = rows[k];
        const auto seconds = static_cast<double>(row.m_nSeconds);
        // A total of 0 (only possible with entries of 0 or negative seconds) gives 0 shares
        // rather than a division by zero.
        const float share =
            total == 0 ? 0.0f : static_cast<float>(seconds * 100.0 / static_cast<double>(total));
        accumulator = static_cast<float>(static_cast<double>(accumulator) + seconds);
        slices.push_back({row.m_strKey, row.m_nSeconds, share, false});
    }
    // If the own slices are rows of 40 and 30 seconds and the total is 100, the Others slice gets
    // 30 seconds and share 30.
    if (rows.size() > kPieEntrySlices) {
        const auto totalAsFloat = static_cast<float>(total);
        const double rest = static_cast<double>(totalAsFloat) - static_cast<double>(accumulator);
        const double restShare = total == 0 ? 0.0 : rest * 100.0 / totalAsFloat;
        slices.push_back({{}, TruncateToSeconds(rest), restShare, true});
    }
    return slices;
}

std::u16string PieSliceLabel(const PieSlice& slice) {
    std::u16string label(slice.rest ? std::u16string_view(u"Others") : slice.key);
    label += u'(';
    label += FormatDuration(slice.seconds);
    label += u')';
    return label;
}

std::vector<double> PieSliceBounds(std::span<const double> values) {
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    // A sum that is zero, negative or NaN fails this test and yields no bounds, which the drawer
    // shows as an empty grey pie.
    if (!(sum > 0)) return {};
    std::vector<double> bounds{kPieStartAngle};
    bounds.reserve(values.size() + 1);
    double running = 0;
    for (double value : values) {
        running += value;
        // Values 1, 1 and 2 give bounds of start, start + pi/2, start + pi and start + 2 pi; the
        // clamp keeps rounding from carrying the last bound past a full turn.
        bounds.push_back(kPieStartAngle + 2 * kPi * std::min(1.0, running / sum));
    }
    return bounds;
}

PieColour PieSliceColour(std::size_t slice) {
    static constexpr std::array<PieColour, 12> kPalette = {{{0x33, 0x66, 0xCC},
                                                            {0xDC, 0x39, 0x12},
                                                            {0xFF, 0x99, 0x00},
                                                            {0x10, 0x96, 0x18},
                                                            {0x99, 0x00, 0x99},
                                                            {0x00, 0x99, 0xC6},
                                                            {0xDD, 0x44, 0x77},
                                                            {0x66, 0xAA, 0x00},
                                                            {0xB8, 0x2E, 0x2E},
                                                            {0x31, 0x63, 0x95},
                                                            {0x99, 0x44, 0x99},
                                                            {0x22, 0xAA, 0x99}}};
    if (slice < kPalette.size()) return kPalette[slice];
    // Beyond the palette: hues a golden angle apart stay distinct for a long while.
    const double hue = std::fmod(static_cast<double>(slice) * 137.508, 360.0) / 60.0;
    const double x = 1 - std::fabs(std::fmod(hue, 2.0) - 1);
    const double chroma = 0.6, lightness = 0.25;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = chroma, g = chroma * x;
            break;
        case 1:
            r = chroma * x, g = chroma;
            break;
        case 2:
            g = chroma, b = chroma * x;
            break;
        case 3:
            g = chroma * x, b = chroma;
            break;
        case 4:
            r = chroma * x, b = chroma;
            break;
        default:
            r = chroma, b = chroma * x;
            break;
    }
    // Each channel lands between 0.25 and 0.85 of 255, so between about 64 and 217.
    auto channel = [&](double c) { return static_cast<int>(std::lround((c + lightness) * 255)); };
    return {channel(r), channel(g), channel(b)};
}

// Seventy percent of each channel, rounded down: 0x33 (51) becomes 35.
PieColour PieWallColour(PieColour top) { return {top.r * 7 / 10, top.g * 7 / 10, top.b * 7 / 10}; }

std::vector<double> PieSliceValues(std::span<const PieSlice> slices) {
    std::vector<double> values;
    values.reserve(slices.size());
    for (const PieSlice& slice : slices) {
        // Written and read back as the chart query does, so the value is the very same double.
        std::u16string digits16;
        AppendTwoDecimals(digits16, slice.percent);
        const std::string digits(digits16.begin(), digits16.end());
        double value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // A percentage that cannot be parsed, is infinite or is not positive becomes 0, so no
        // slice gets a negative angle.
        values.push_back(std::isfinite(value) && value > 0 ? value : 0);
    }
    return values;
}

// A chart 300 pixels high gets 300 / 22, about 13.6.
double PieLabelFontSize(double height) { return std::clamp(height / 22.0, 9.0, 14.0); }

PiePoint PieShape::OnRim(double angle, double lift) const {
    // y grows downward, so angles 0 to pi trace the lower, nearer half; lift moves a point down,
    // to the wall's lower edge.
    return {cx + rx * std::cos(angle), cy + ry * std::sin(angle) + lift};
}

PieShape PieShapeIn(double width, double height, double margin, bool threeD) {
    PieShape shape{};
    if (threeD) {
        // The height holds 2 x 0.45 rx of ellipse plus 0.12 rx of wall. At 1000 by 300 with margin
        // 13.6, a fifth of the width caps rx at 200, so ry is 90, depth is 24 and cy is 138.
        shape.rx =
            std::max(1.0, std::min(width * 0.2, (height - 2 * margin) / (2 * kTilt + kWallDepth)));
        shape.ry = shape.rx * kTilt;
        shape.depth = shape.rx * kWallDepth;
    } else {
        // Flat, at the same 1000 by 300 with margin 13.6: rx = min(200, 136.4) = 136.4.
        shape.rx = std::max(1.0, std::min(width * 0.2, height / 2 - margin));
        shape.ry = shape.rx;
    }
    shape.cx = width / 2;
    shape.cy = (height - shape.depth) / 2;
    return shape;
}

namespace {

// Moves the labels of one side apart, keeping their order and staying between top and bottom
// where there is room.
void SpreadLabels(std::vector<PieLabelSpot>& labels, double top, double bottom, double gap) {
    std::sort(labels.begin(), labels.end(),
              [](const PieLabelSpot& a, const PieLabelSpot& b) { return a.y < b.y; });
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The first pass keeps each label at least gap below the one above it: with gap 10,
        // heights 50, 52 and 55 become 50, 60 and 70.
        const double lowest = i == 0 ? top : labels[i - 1].y + gap;
        labels[i].y = std::max(labels[i].y, lowest);
    }
    // The second pass pulls labels up from the bottom; on a crowded side it has the last word, so
    // labels may rise above top.
    for (std::size_t i = labels.size(); i-- > 0;) {
        const double highest = i + 1 == labels.size() ? bottom : labels[i + 1].y - gap;
        labels[i].y = std::min(labels[i].y, highest);
    }
}

}  // namespace

std::vector<PieLabelSpot> PlacePieLabels(const PieShape& shape, std::span<const double> bounds,
                                         const std::vector<bool>& labelled, double fontSize,
                                         double width, double height) {
    constexpr double kGap = 24;
    const double rightX = shape.cx + shape.rx + kGap;
    const double leftX = shape.cx - shape.rx - kGap;
    std::vector<PieLabelSpot> right, left;
    for (std::size_t i = 0; i + 1 < bounds.size() && i < labelled.size(); ++i) {
        if (!labelled[i]) continue;
        const double middle = (bounds[i] + bounds[i + 1]) / 2;
        // A label of the front half points at the wall below the rim.
        const double lift = std::sin(middle) > 0 ? shape.depth / 2 : 0;
        // A slice centred exactly at the top or the bottom goes on the right side.
        const bool onRight = std::cos(middle) >= 0;
        PieLabelSpot spot{};
        spot.slice = i;
        spot.anchor = shape.OnRim(middle, lift);
        spot.elbowX = shape.cx + (shape.rx + 12) * std::cos(middle);
        spot.y = shape.cy + (shape.ry + 12) * std::sin(middle) + lift;
        spot.right = onRight;
        spot.textX = onRight ? rightX : leftX;
        // maxWidth is the room from the text column to the image edge, less 4 pixels.
        spot.maxWidth = onRight ? width - rightX - 4 : leftX - 4;
        (onRight ? right : left).push_back(spot);
    }
    for (auto* side : {&right, &left})
        SpreadLabels(*side, fontSize, height - fontSize * 0.6, fontSize * 1.3);
    right.insert(right.end(), left.begin(), left.end());
    return right;
}

}  // namespace vesmar
