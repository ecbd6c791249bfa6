#include "winapp/PiePainter.h"

#include <cmath>
#include <string>
#include <vector>

namespace vesmar {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The rim is drawn as straight pieces no longer than this angle, fine enough to look round at
// any size the window shows.
constexpr double kRimStep = kPi / 180;

Gdiplus::Color ColourOf(PieColour colour) {
    return Gdiplus::Color(255, static_cast<BYTE>(colour.r), static_cast<BYTE>(colour.g),
                          static_cast<BYTE>(colour.b));
}

Gdiplus::PointF PointOf(PiePoint point, float left, float top) {
    return {left + static_cast<float>(point.x), top + static_cast<float>(point.y)};
}

// The rim from one angle to another, lowered by lift, appended to points.
void AppendRim(std::vector<Gdiplus::PointF>& points, const PieShape& shape, double from, double to,
               double lift, float left, float top) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / kRimStep)));
    for (int i = 0; i <= steps; ++i) {
        const double angle = from + (to - from) * i / steps;
        points.push_back(PointOf(shape.OnRim(angle, lift), left, top));
    }
}

void FillOutlined(Gdiplus::Graphics& graphics, const std::vector<Gdiplus::PointF>& points,
                  PieColour colour) {
    Gdiplus::SolidBrush brush(ColourOf(colour));
    Gdiplus::Pen outline(Gdiplus::Color(255, 255, 255, 255), 0.5f);
    graphics.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
    graphics.DrawPolygon(&outline, points.data(), static_cast<INT>(points.size()));
}

// The visible part of the wall under [from, to]: only the front half, angles 0 to pi, shows.
void PaintWall(Gdiplus::Graphics& graphics, const PieShape& shape, double from, double to,
               PieColour colour, float left, float top) {
    from = std::max(from, 0.0);
    to = std::min(to, kPi);
    if (to <= from) return;
    std::vector<Gdiplus::PointF> points;
    AppendRim(points, shape, from, to, 0, left, top);
    AppendRim(points, shape, to, from, shape.depth, left, top);
    FillOutlined(graphics, points, PieWallColour(colour));
}

void PaintTop(Gdiplus::Graphics& graphics, const PieShape& shape, double from, double to,
              PieColour colour, float left, float top) {
    std::vector<Gdiplus::PointF> points;
    if (to - from < 2 * kPi - 1e-9) points.push_back(PointOf({shape.cx, shape.cy}, left, top));
    AppendRim(points, shape, from, to, 0, left, top);
    FillOutlined(graphics, points, colour);
}

void PaintLabels(Gdiplus::Graphics& graphics, std::span<const PieSlice> slices,
                 const PieShape& shape, const std::vector<double>& bounds, double fontSize,
                 float left, float top, float width, float height, const wchar_t* fontFamily) {
    std::vector<bool> labelled(slices.size(), true);
    const std::vector<PieLabelSpot> spots =
        PlacePieLabels(shape, bounds, labelled, fontSize, width, height);
    Gdiplus::Pen leader(Gdiplus::Color(255, 0x88, 0x88, 0x88), 1.0f);
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0x33, 0x33, 0x33));
    Gdiplus::Font font(fontFamily, static_cast<Gdiplus::REAL>(fontSize), Gdiplus::FontStyleRegular,
                       Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    for (const PieLabelSpot& spot : spots) {
        const float lineEnd = static_cast<float>(spot.right ? spot.textX - 3 : spot.textX + 3);
        const Gdiplus::PointF line[] = {PointOf(spot.anchor, left, top),
                                        PointOf({spot.elbowX, spot.y}, left, top),
                                        {left + lineEnd, top + static_cast<float>(spot.y)}};
        graphics.DrawLines(&leader, line, 3);
        const auto textLeft =
            static_cast<float>(spot.right ? spot.textX : spot.textX - spot.maxWidth);
        const Gdiplus::RectF box(left + textLeft, top + static_cast<float>(spot.y - fontSize),
                                 static_cast<float>(spot.maxWidth),
                                 static_cast<float>(2 * fontSize));
        format.SetAlignment(spot.right ? Gdiplus::StringAlignmentNear
                                       : Gdiplus::StringAlignmentFar);
        const std::u16string label = PieSliceLabel(slices[spot.slice]);
        const std::wstring text(label.begin(), label.end());
        graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &ink);
    }
}

}  // namespace

CGdiplusSession::CGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    m_bOk = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
}

CGdiplusSession::~CGdiplusSession() {
    if (m_bOk) Gdiplus::GdiplusShutdown(m_token);
}

void PaintPie(Gdiplus::Graphics& graphics, std::span<const PieSlice> slices, float left, float top,
              float width, float height, const wchar_t* fontFamily) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const double fontSize = PieLabelFontSize(height);
    const PieShape shape = PieShapeIn(width, height, fontSize, true);
    const std::vector<double> values = PieSliceValues(slices);
    const std::vector<double> bounds = PieSliceBounds(values);
    if (bounds.empty()) {
        // Nothing recorded: an empty grey pie.
        const PieColour grey{0xCC, 0xCC, 0xCC};
        PaintWall(graphics, shape, 0, kPi, grey, left, top);
        PaintTop(graphics, shape, kPieStartAngle, kPieStartAngle + 2 * kPi, grey, left, top);
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        PaintWall(graphics, shape, bounds[i], bounds[i + 1], PieSliceColour(i), left, top);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (bounds[i + 1] > bounds[i])
            PaintTop(graphics, shape, bounds[i], bounds[i + 1], PieSliceColour(i), left, top);
    }
    PaintLabels(graphics, slices, shape, bounds, fontSize, left, top, width, height, fontFamily);
}

}  // namespace vesmar
