// The window's pie, drawn into a memory bitmap: each slice's colour where the shared geometry puts
// the slice, the visible wall below the front, the labels beside it, and a grey pie for nothing.
#include "winapp/PiePainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/ReportModel.h"

namespace vesmar {
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 300;

class PiePainterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_gdiplus.ok()); }

    // Paints slices on white and keeps the picture.
    void Paint(const std::vector<PieSlice>& slices) {
        Gdiplus::Graphics graphics(&m_bitmap);
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        PaintPie(graphics, slices, 0, 0, kWidth, kHeight);
    }

    PieColour At(PiePoint point) {
        Gdiplus::Color colour;
        m_bitmap.GetPixel(static_cast<INT>(std::lround(point.x)),
                          static_cast<INT>(std::lround(point.y)), &colour);
        return {colour.GetR(), colour.GetG(), colour.GetB()};
    }

    // How many pixels of the band [left, right) x [top, bottom) are not white.
    int InkIn(int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const PieColour c = At({double(x), double(y)});
                if (c.r + c.g + c.b < 3 * 200) ++ink;
            }
        }
        return ink;
    }

    CGdiplusSession m_gdiplus;
    Gdiplus::Bitmap m_bitmap{kWidth, kHeight, PixelFormat32bppARGB};
};

void ExpectColour(PieColour actual, PieColour expected, const std::string& where) {
    EXPECT_EQ(actual.r, expected.r) << where;
    EXPECT_EQ(actual.g, expected.g) << where;
    EXPECT_EQ(actual.b, expected.b) << where;
}

TEST_F(PiePainterTest, EverySliceHasItsColourWhereTheGeometryPutsIt) {
    // Eleven keys: eight slices of their own and the rest, some large, some small.
    const std::u16string keys[] = {u"editor", u"browser", u"mail", u"terminal", u"chat", u"music",
                                   u"files",  u"notes",   u"x",    u"y",        u"z"};
    const std::int64_t seconds[] = {3600, 2400, 1800, 1200, 900, 600, 600, 300, 300, 300, 300};
    std::vector<ReportEntry> rows;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        rows.push_back({keys[i], seconds[i]});
        total += seconds[i];
    }
    const std::vector<PieSlice> slices = PieSlices(rows, total);
    ASSERT_EQ(slices.size(), kPieEntrySlices + 1);
    Paint(slices);

    const double fontSize = PieLabelFontSize(kHeight);
    const PieShape shape = PieShapeIn(kWidth, kHeight, fontSize, true);
    const std::vector<double> bounds = PieSliceBounds(PieSliceValues(slices));
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const double middle = (bounds[i] + bounds[i + 1]) / 2;
        // Halfway out from the centre along the slice's middle: well inside it.
        const PiePoint inside{shape.cx + 0.6 * shape.rx * std::cos(middle),
                              shape.cy + 0.6 * shape.ry * std::sin(middle)};
        ExpectColour(At(inside), PieSliceColour(i), "slice " + std::to_string(i));
    }
    // The wall under the front of the first slice that reaches the front half.
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const double from = std::max(bounds[i], 0.0), to = std::min(bounds[i + 1], 3.14159);
        if (to - from < 0.2) continue;
        const double middle = (from + to) / 2;
        ExpectColour(At(shape.OnRim(middle, shape.depth / 2)), PieWallColour(PieSliceColour(i)),
                     "wall of slice " + std::to_string(i));
        break;
    }
    // Labels on both sides of the pie, none inside the picture's corners above it.
    const int rightOfPie = static_cast<int>(shape.cx + shape.rx + 30);
    const int leftOfPie = static_cast<int>(shape.cx - shape.rx - 30);
    EXPECT_GT(InkIn(rightOfPie, 0, kWidth, kHeight), 50);
    EXPECT_GT(InkIn(0, 0, leftOfPie, kHeight), 50);
}

TEST_F(PiePainterTest, NothingRecordedIsAnEmptyGreyPie) {
    for (const std::vector<PieSlice>& slices :
         {std::vector<PieSlice>{}, std::vector<PieSlice>{{u"idle", 0, 0, false}}}) {
        Paint(slices);
        const PieShape shape = PieShapeIn(kWidth, kHeight, PieLabelFontSize(kHeight), true);
        ExpectColour(At({shape.cx, shape.cy}), {0xCC, 0xCC, 0xCC}, "centre");
        ExpectColour(At({shape.cx + shape.rx * 0.9, shape.cy}), {0xCC, 0xCC, 0xCC}, "edge");
        // No labels.
        EXPECT_EQ(InkIn(static_cast<int>(shape.cx + shape.rx + 30), 0, kWidth, kHeight), 0);
    }
}

TEST_F(PiePainterTest, OneKeyFillsTheWholePie) {
    const std::u16string key = u"only";
    const ReportEntry row{key, 60};
    const std::vector<PieSlice> slices = PieSlices(std::span(&row, 1), 60);
    Paint(slices);
    const PieShape shape = PieShapeIn(kWidth, kHeight, PieLabelFontSize(kHeight), true);
    for (double angle = 0; angle < 6.28; angle += 0.5) {
        ExpectColour(At({shape.cx + 0.8 * shape.rx * std::cos(angle),
                         shape.cy + 0.8 * shape.ry * std::sin(angle)}),
                     PieSliceColour(0), "angle " + std::to_string(angle));
    }
}

}  // namespace
}  // namespace vesmar
