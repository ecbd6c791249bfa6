/*
 * Writes a pie chart as SVG text from the angles PieSliceBounds gives. For the three-dimensional
 * kind the front walls are written first, then one wedge per slice, then labels placed by
 * PlacePieLabels, each cut to its room and joined to its slice by a leader line. SVG's sweep flag
 * 1 follows increasing angle.
 */
#include "report/PieChartSvg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "report/PieSlices.h"
#include "report/SvgWriter.h"

namespace vesmar {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Each channel is taken as one byte and written as two upper-case hex digits, high nibble first:
// 0xDC becomes DC.
void WriteColour(SvgWriter& svg, PieColour colour) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char text[] = {'#',
                         kHex[colour.r >> 4],
                         kHex[colour.r & 15],
                         kHex[colour.g >> 4],
                         kHex[colour.g & 15],
                         kHex[colour.b >> 4],
                         kHex[colour.b & 15]};
    svg.Raw(std::string_view(text, sizeof text));
}

using Point = PiePoint;

void MoveTo(SvgWriter& svg, Point p) { svg.Raw("M").Number(p.x).Raw(" ").Number(p.y); }
void LineTo(SvgWriter& svg, Point p) { svg.Raw(" L").Number(p.x).Raw(" ").Number(p.y); }
void ArcTo(SvgWriter& svg, const PieShape& shape, Point p, bool large, bool clockwise) {
    svg.Raw(" A").Number(shape.rx).Raw(" ").Number(shape.ry);
    svg.Raw(large ? " 0 1 " : " 0 0 ").Raw(clockwise ? "1 " : "0 ");
    svg.Number(p.x).Raw(" ").Number(p.y);
}

void BeginPath(SvgWriter& svg, PieColour fill) {
    svg.Raw("<path fill=\"");
    WriteColour(svg, fill);
    svg.Raw("\" stroke=\"#FFFFFF\" stroke-width=\"0.5\" d=\"");
}

// The visible part of the wall under [from, to]: only the front half, angles 0 to pi, shows.
void DrawWall(SvgWriter& svg, const PieShape& shape, double from, double to, PieColour colour) {
    from = std::max(from, 0.0);
    to = std::min(to, kPi);
    // A slice lying wholly on the back half, or of zero width, draws no wall.
    if (to <= from) return;
    BeginPath(svg, PieWallColour(colour));
    MoveTo(svg, shape.OnRim(from));
    // The path runs forward along the top rim, down by the wall depth, back along the lower rim,
    // and then closes.
    ArcTo(svg, shape, shape.OnRim(to), false, true);
    LineTo(svg, shape.OnRim(to, shape.depth));
    ArcTo(svg, shape, shape.OnRim(from, shape.depth), false, false);
    svg.Raw(" Z\"/>\n");
}

void DrawTop(SvgWriter& svg, const PieShape& shape, double from, double to, PieColour colour) {
    BeginPath(svg, colour);
    if (to - from >= 2 * kPi - 1e-9) {
        // A whole ellipse: an arc cannot end where it starts, so it is drawn in two halves.
        MoveTo(svg, shape.OnRim(0));
        ArcTo(svg, shape, shape.OnRim(kPi), true, true);
        ArcTo(svg, shape, shape.OnRim(0), true, true);
    } else {
        MoveTo(svg, {shape.cx, shape.cy});
        LineTo(svg, shape.OnRim(from));
        // Z closes the wedge back to the centre; the large-arc flag is needed once the wedge
        // passes half the ellipse.
        ArcTo(svg, shape, shape.OnRim(to), to - from > kPi, true);
    }
    svg.Raw(" Z\"/>\n");
}

bool IsWide(char32_t c) {
    // Code points in these ranges count as one full font size wide; all others count as 0.6 of it.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// The estimated width of the character starting at text[i], and how many units it takes.
std::pair<double, std::size_t> CharacterWidth(std::u16string_view text, std::size_t i,
                                              double fontSize) {
    char32_t c = text[i];
    std::size_t units = 1;
    // A high surrogate followed by another unit is combined into one code point and consumes both
    // units; a lone one at the end counts as narrow.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        units = 2;
    }
    return {fontSize * (IsWide(c) ? 1.0 : 0.6), units};
}

double EstimatedWidth(std::u16string_view text, double fontSize) {
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [charWidth, units] = CharacterWidth(text, i, fontSize);
        width += charWidth;
        i += units;
    }
    return width;
}

// The longest start of text that fits maxWidth, never splitting a surrogate pair.
std::u16string_view FittingStart(std::u16string_view text, double maxWidth, double fontSize) {
    // Stops at the first character that would overflow: with font size 10 and maxWidth 20, three
    // narrow characters (18) fit and a fourth (24) does not.
    double width = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const auto [charWidth, units] = CharacterWidth(text, end, fontSize);
        if (width + charWidth > maxWidth) break;
        width += charWidth;
        end += units;
    }
    return text.substr(0, end);
}

// Cuts label to about maxWidth pixels with an ellipsis. A label ending in a parenthesised part
// (the page's "key(duration)") keeps that part and loses the end of the key instead. Widths are
// estimated from the font size: the renderer's fonts are not known here.
std::u16string FitLabel(std::u16string_view label, double maxWidth, double fontSize) {
    if (EstimatedWidth(label, fontSize) <= maxWidth) return std::u16string(label);
    const std::u16string_view ellipsis = u"\u2026";
    std::u16string_view suffix;
    if (label.ends_with(u')')) {
        const std::size_t open = label.rfind(u'(');
        if (open != std::u16string_view::npos) suffix = label.substr(open);
    }
    // One font size is kept for the ellipsis. With font size 10 and maxWidth 100, a
    // seven-character suffix takes 42, which leaves 48 for the key's first 8 characters.
    const double suffixWidth = EstimatedWidth(suffix, fontSize) + fontSize;
    // When the suffix and the ellipsis leave no room for the key, the suffix is dropped and only
    // the key is cut.
    if (suffixWidth >= maxWidth) suffix = {};
    const std::u16string_view key = label.substr(0, label.size() - suffix.size());
    std::u16string fitted(
        FittingStart(key, maxWidth - EstimatedWidth(suffix, fontSize) - fontSize, fontSize));
    fitted += ellipsis;
    fitted += suffix;
    return fitted;
}

void DrawLabels(SvgWriter& svg, const std::vector<PieLabelSpot>& spots,
                const std::vector<std::u16string>& labels, double fontSize) {
    for (const PieLabelSpot& label : spots) {
        // The leader runs from the slice's anchor out to the elbow at the label's height, then
        // level to 3 pixels short of the text.
        const double lineEnd = label.right ? label.textX - 3 : label.textX + 3;
        svg.Raw("<polyline fill=\"none\" stroke=\"#888888\" stroke-width=\"1\" points=\"");
        svg.Number(label.anchor.x).Raw(",").Number(label.anchor.y).Raw(" ");
        svg.Number(label.elbowX).Raw(",").Number(label.y).Raw(" ");
        svg.Number(lineEnd).Raw(",").Number(label.y).Raw("\"/>\n");
        // The baseline sits 0.35 font sizes below the leader, which roughly centres the text on
        // it; left-side text is anchored at its end.
        svg.Raw("<text x=\"").Number(label.textX).Raw("\" y=\"").Number(label.y + fontSize * 0.35);
        svg.Raw(label.right ? "\">" : "\" text-anchor=\"end\">");
        svg.Text(FitLabel(labels[label.slice], label.maxWidth, fontSize)).Raw("</text>\n");
    }
}

}  // namespace

std::string DrawPieChart(const ChartRequest& request) {
    const double fontSize = PieLabelFontSize(request.height);
    const PieShape shape =
        PieShapeIn(request.width, request.height, fontSize, request.kind == ChartKind::kPie3D);
    SvgWriter svg(request.width, request.height);

    const std::vector<double> bounds = PieSliceBounds(request.values);
    if (bounds.empty()) {
        // Nothing recorded: an empty grey pie.
        const PieColour grey{0xCC, 0xCC, 0xCC};
        if (shape.depth > 0) DrawWall(svg, shape, 0, kPi, grey);
        DrawTop(svg, shape, kPieStartAngle, kPieStartAngle + 2 * kPi, grey);
        return svg.Finish();
    }

    // bounds has one more entry than values, and request.labels needs an entry for each value,
    // because both are indexed by slice.
    const std::size_t slices = request.values.size();
    // Walls are written before the tops, so the tops paint over them where they meet.
    if (shape.depth > 0) {
        for (std::size_t i = 0; i < slices; ++i)
            DrawWall(svg, shape, bounds[i], bounds[i + 1], PieSliceColour(i));
    }
    for (std::size_t i = 0; i < slices; ++i) {
        if (bounds[i + 1] > bounds[i])
            DrawTop(svg, shape, bounds[i], bounds[i + 1], PieSliceColour(i));
    }

    svg.Raw("<g font-family=\"sans-serif\" font-size=\"").Number(fontSize);
    svg.Raw("\" fill=\"#333333\">\n");
    std::vector<bool> labelled(slices);
    // Only slices with a non-empty label get a spot and a leader line.
    for (std::size_t i = 0; i < slices; ++i) labelled[i] = !request.labels[i].empty();
    DrawLabels(svg,
               PlacePieLabels(shape, bounds, labelled, fontSize, request.width, request.height),
               request.labels, fontSize);
    svg.Raw("</g>\n");
    return svg.Finish();
}

std::string DrawChartError(std::string_view reason) {
    constexpr int kWidth = 300, kHeight = 40;
    SvgWriter svg(kWidth, kHeight);
    // The 0.5 inset puts the one-pixel border on whole pixels inside the 300 by 40 image.
    svg.Raw("<rect x=\"0.5\" y=\"0.5\" width=\"299\" height=\"39\" fill=\"#FFF4F4\" ");
    svg.Raw("stroke=\"#CC0000\"/>\n");
    svg.Raw("<text x=\"10\" y=\"25\" font-family=\"sans-serif\" font-size=\"13\" ");
    svg.Raw("fill=\"#CC0000\">Chart not drawn: ");
    // reason is written without escaping, so it must hold no markup characters.
    svg.Raw(reason).Raw("</text>\n");
    return svg.Finish();
}

}  // namespace vesmar
