/*
 * Draws a tilted, three-dimensional pie with leader-lined labels through GDI+. PaintPie takes the
 * label size, the shape, the slice values and the angle bounds from the pie helpers. It paints
 * each slice's visible wall, then each non-empty slice's top, then the labels, so later layers
 * cover the edges of earlier ones. Every face is a polygon of rim points from AppendRim, filled
 * and then outlined in white. CGdiplusSession starts GDI+ for its lifetime and must exist while
 * any of this draws.
 */
#include "winapp/PiePainter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vesmar {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The rim is drawn as straight pieces no longer than this angle, fine enough to look round at
// any size the window shows.
constexpr double kRimStep = kPi / 180;

// Alpha 255: every face is opaque.
Gdiplus::Color ColourOf(PieColour colour) {
    return Gdiplus::Color(255, static_cast<BYTE>(colour.r), static_cast<BYTE>(colour.g),
                          static_cast<BYTE>(colour.b));
}

// Shape points are relative to the picture, so they are moved by its left and top.
Gdiplus::PointF PointOf(PiePoint point, float left, float top) {
    return {left + static_cast<float>(point.x), top + static_cast<float>(point.y)};
}

// The rim from one angle to another, lowered by lift, appended to points.
void AppendRim(std::vector<Gdiplus::PointF>& points, const PieShape& shape, double from, double to,
               double lift, float left, float top) {
    // There is one piece per degree of span, and at least one, so even an empty span gives two
    // points.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / kRimStep)));
    // The loop includes both ends, so consecutive rims meet exactly.
    for (int i = 0; i <= steps; ++i) {
        const double angle = from + (to - from) * i / steps;
        points.push_back(PointOf(shape.OnRim(angle, lift), left, top));
    }
}

void FillOutlined(Gdiplus::Graphics& graphics, const std::vector<Gdiplus::PointF>& points,
                  PieColour colour) {
    Gdiplus::SolidBrush brush(ColourOf(colour));
    // A thin white edge keeps neighbouring slices of close colours apart.
    Gdiplus::Pen outline(Gdiplus::Color(255, 255, 255, 255), 0.5f);
    graphics.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
    graphics.DrawPolygon(&outline, points.data(), static_cast<INT>(points.size()));
}

// The visible part of the wall under [from, to]: only the front half, angles 0 to pi, shows.
void PaintWall(Gdiplus::Graphics& graphics, const PieShape& shape, double from, double to,
               PieColour colour, float left, float top) {
    // Angles are clipped to the front. [2.5, 4.0] becomes [2.5, pi], and [3.5, 5.0] leaves nothing
    // to paint.
    from = std::max(from, 0.0);
    to = std::min(to, kPi);
    if (to <= from) return;
    std::vector<Gdiplus::PointF> points;
    AppendRim(points, shape, from, to, 0, left, top);
    // The polygon runs along the top edge forward, then back along the lowered edge, closing the
    // band.
    AppendRim(points, shape, to, from, shape.depth, left, top);
    FillOutlined(graphics, points, PieWallColour(colour));
}

void PaintTop(Gdiplus::Graphics& graphics, const PieShape& shape, double from, double to,
              PieColour colour, float left, float top) {
    std::vector<Gdiplus::PointF> points;
    // A slice short of a full turn is a wedge from the centre. A whole turn, within rounding, is
    // just the rim, with no line to the centre.
    if (to - from < 2 * kPi - 1e-9) points.push_back(PointOf({shape.cx, shape.cy}, left, top));
    AppendRim(points, shape, from, to, 0, left, top);
    FillOutlined(graphics, points, colour);
}

// The labels' font: the one asked for, else a common sans-serif one, else any installed one
// (a system without the font asked for, as wine without Windows' fonts, still gets labels).
// Nothing when the system has no font at all.
std::unique_ptr<Gdiplus::FontFamily> LabelFontFamily(const wchar_t* wanted) {
    for (const wchar_t* name : {wanted, L"Arial", L"Tahoma", L"Liberation Sans", L"DejaVu Sans"}) {
        auto family = std::make_unique<Gdiplus::FontFamily>(name);
        if (family->IsAvailable()) return family;
    }
    // If none of the named fonts is available, the first installed family is used.
    Gdiplus::InstalledFontCollection installed;
    auto family = std::make_unique<Gdiplus::FontFamily>();
    INT found = 0;
    if (installed.GetFamilyCount() > 0 &&
        installed.GetFamilies(1, family.get(), &found) == Gdiplus::Ok && found == 1) {
        return family;
    }
    return nullptr;
}

float TextWidth(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                const Gdiplus::StringFormat& format) {
    Gdiplus::RectF bounds;
    // Measured with the same format used for drawing, so no-wrap applies to the measure too.
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font,
                           Gdiplus::PointF(0, 0), &format, &bounds);
    return bounds.Width;
}

// The slice's label cut to maxWidth as the chart image cuts it: the key loses its end, with an
// ellipsis, and the "(duration)" stays. A width too small even for that is left to the drawing's
// own trimming.
std::wstring FittedLabel(Gdiplus::Graphics& graphics, const PieSlice& slice, float maxWidth,
                         const Gdiplus::Font& font, const Gdiplus::StringFormat& format) {
    const std::u16string label = PieSliceLabel(slice);
    std::wstring whole(label.begin(), label.end());
    // A label that fits is drawn whole.
    if (TextWidth(graphics, whole, font, format) <= maxWidth) return whole;
    // The suffix is an ellipsis plus whatever of the label follows the key's length, so only the
    // key is shortened.
    const std::wstring key =
        slice.rest ? std::wstring(L"Others") : std::wstring(slice.key.begin(), slice.key.end());
    const std::wstring suffix = L"\u2026" + whole.substr(key.size());
    const auto fits = [&](std::size_t units) {
        return TextWidth(graphics, key.substr(0, units) + suffix, font, format) <= maxWidth;
    };
    // If even the bare ellipsis and suffix are too wide, the whole text goes to DrawString's own
    // ellipsis trimming.
    if (!fits(0)) return whole;
    // Binary search for the longest prefix that fits. With a 10-unit key that fits up to 6: middle
    // 5 fits (low 5), 7 fails (high 7), 6 fits (low 6), and the search stops at 6.
    std::size_t low = 0, high = key.size();  // fits(low) holds, fits(high) does not
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // Never half a surrogate pair.
    if (low > 0 && key[low - 1] >= 0xD800 && key[low - 1] <= 0xDBFF) --low;
    return key.substr(0, low) + suffix;
}

void PaintLabels(Gdiplus::Graphics& graphics, std::span<const PieSlice> slices,
                 const PieShape& shape, const std::vector<double>& bounds, double fontSize,
                 float left, float top, float width, float height, const wchar_t* fontFamily) {
    // Every slice is offered a label. PlacePieLabels returns the spots, each naming its slice.
    std::vector<bool> labelled(slices.size(), true);
    const std::vector<PieLabelSpot> spots =
        PlacePieLabels(shape, bounds, labelled, fontSize, width, height);
    Gdiplus::Pen leader(Gdiplus::Color(255, 0x88, 0x88, 0x88), 1.0f);
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0x33, 0x33, 0x33));
    const std::unique_ptr<Gdiplus::FontFamily> family = LabelFontFamily(fontFamily);
    // Without any font the pie stays drawn and only the labels are left out.
    if (!family) return;
    Gdiplus::Font font(family.get(), static_cast<Gdiplus::REAL>(fontSize),
                       Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    // A label is one line, cut with an ellipsis and centred on the spot's height.
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    for (const PieLabelSpot& spot : spots) {
        // The leader stops 3 px short of the text on the label's side.
        const float lineEnd = static_cast<float>(spot.right ? spot.textX - 3 : spot.textX + 3);
        // Each leader has three points: the anchor on the pie, the elbow at the label's height,
        // then across to the text.
        const Gdiplus::PointF line[] = {PointOf(spot.anchor, left, top),
                                        PointOf({spot.elbowX, spot.y}, left, top),
                                        {left + lineEnd, top + static_cast<float>(spot.y)}};
        graphics.DrawLines(&leader, line, 3);
        // Labels on the right start at textX; labels on the left end there.
        const auto textLeft =
            static_cast<float>(spot.right ? spot.textX : spot.textX - spot.maxWidth);
        const Gdiplus::RectF box(left + textLeft, top + static_cast<float>(spot.y - fontSize),
                                 static_cast<float>(spot.maxWidth),
                                 static_cast<float>(2 * fontSize));
        // Alignment keeps the text against its leader: near on the right, far on the left.
        format.SetAlignment(spot.right ? Gdiplus::StringAlignmentNear
                                       : Gdiplus::StringAlignmentFar);
        const std::wstring text = FittedLabel(graphics, slices[spot.slice],
                                              static_cast<float>(spot.maxWidth), font, format);
        graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &ink);
    }
}

}  // namespace

CGdiplusSession::CGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    // Shutdown happens only if startup succeeded, and with the token it returned.
    m_bOk = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
}

CGdiplusSession::~CGdiplusSession() {
    if (m_bOk) Gdiplus::GdiplusShutdown(m_token);
}

// Runs the same font lookup as the labels and discards the family it finds.
void PreparePieLabels(const wchar_t* fontFamily) { LabelFontFamily(fontFamily); }

void PaintPie(Gdiplus::Graphics& graphics, std::span<const PieSlice> slices, float left, float top,
              float width, float height, const wchar_t* fontFamily) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const double fontSize = PieLabelFontSize(height);
    const PieShape shape = PieShapeIn(width, height, fontSize, true);
    const std::vector<double> values = PieSliceValues(slices);
    const std::vector<double> bounds = PieSliceBounds(values);
    // Empty bounds mean nothing was recorded.
    if (bounds.empty()) {
        // Nothing recorded: an empty grey pie.
        const PieColour grey{0xCC, 0xCC, 0xCC};
        PaintWall(graphics, shape, 0, kPi, grey, left, top);
        PaintTop(graphics, shape, kPieStartAngle, kPieStartAngle + 2 * kPi, grey, left, top);
        return;
    }
    // bounds has one entry more than values: slice i spans bounds[i] to bounds[i + 1]. All walls
    // go first, so no wall covers a top.
    for (std::size_t i = 0; i < values.size(); ++i)
        PaintWall(graphics, shape, bounds[i], bounds[i + 1], PieSliceColour(i), left, top);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Zero-width slices get no top, which would otherwise be a bare line from the centre.
        if (bounds[i + 1] > bounds[i])
            PaintTop(graphics, shape, bounds[i], bounds[i + 1], PieSliceColour(i), left, top);
    }
    PaintLabels(graphics, slices, shape, bounds, fontSize, left, top, width, height, fontFamily);
}

}  // namespace vesmar
