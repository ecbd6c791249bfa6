// The window's page layout: the cells along the top, the report's parts one under the other,
// the rows in sight of a scrolled pane, at any width and DPI scale.
#include "winapp/PageLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesmar {
namespace {

TEST(LayoutHeader, FiveCellsSideBySideUnderTheBannerCentred) {
    struct Case {
        int clientWidth;
        double scale;
    };
    for (const Case& c : {Case{1095, 1.0}, Case{2190, 2.0}, Case{500, 1.0}, Case{3000, 1.5}}) {
        SCOPED_TRACE(::testing::Message() << c.clientWidth << " at " << c.scale);
        const HeaderLayout header = LayoutHeader(c.clientWidth, c.scale);
        const LayoutRect& banner = header.banner;
        EXPECT_LE(banner.width, std::lround(800 * c.scale));
        EXPECT_LE(banner.right(), c.clientWidth);
        EXPECT_NEAR(banner.x, c.clientWidth - banner.right(), 1);  // centred
        EXPECT_EQ(header.cells.front().x, banner.x);
        EXPECT_EQ(header.cells.back().right(), banner.right());
        for (std::size_t i = 0; i < kPageCells; ++i) {
            const LayoutRect& cell = header.cells[i];
            EXPECT_GE(cell.y, banner.bottom());
            EXPECT_GT(cell.width, 0);
            EXPECT_LE(cell.bottom(), header.height);
            if (i > 0) {
                EXPECT_EQ(cell.x, header.cells[i - 1].right());
            }
        }
    }
    // The page's own sizes at 96 DPI when there is room.
    const HeaderLayout wide = LayoutHeader(1200, 1.0);
    EXPECT_EQ(wide.banner.width, 800);
    EXPECT_EQ(wide.cells[0].width, 160);
    EXPECT_EQ(wide.cells[0].height, 30);
}

TEST(CellAt, FindsTheCellUnderAPointAndNoneElsewhere) {
    const HeaderLayout header = LayoutHeader(1200, 1.25);
    for (std::size_t i = 0; i < kPageCells; ++i) {
        const LayoutRect& cell = header.cells[i];
        EXPECT_EQ(CellAt(header, cell.x, cell.y), i);
        EXPECT_EQ(CellAt(header, cell.right() - 1, cell.bottom() - 1), i);
    }
    const LayoutRect& first = header.cells.front();
    const LayoutRect& last = header.cells.back();
    EXPECT_EQ(CellAt(header, first.x - 1, first.y), kPageCells);
    EXPECT_EQ(CellAt(header, last.right(), last.y), kPageCells);
    EXPECT_EQ(CellAt(header, first.x, first.bottom()), kPageCells);
    EXPECT_EQ(CellAt(header, header.banner.x, header.banner.y), kPageCells);  // the banner
}

TEST(LayoutReport, TitleRowsPieRuleRowsPieOneUnderTheOther) {
    const int line = 16;
    const ReportLayout report = LayoutReport(1080, 1.0, line, 3, 40);
    EXPECT_EQ(report.title.y, 0);
    EXPECT_GE(report.captions.rowsTop, report.title.bottom());
    EXPECT_EQ(report.captions.RowRect(2).bottom(), report.captions.columns.bottom());
    EXPECT_GE(report.captions.pie.y, report.captions.columns.bottom());
    EXPECT_GT(report.ruleY, report.captions.pie.bottom());
    EXPECT_GT(report.filenames.rowsTop, report.ruleY);
    EXPECT_EQ(report.filenames.RowRect(39).bottom(), report.filenames.columns.bottom());
    EXPECT_GE(report.filenames.pie.y, report.filenames.columns.bottom());
    EXPECT_GT(report.contentHeight, report.filenames.pie.bottom());
    // The page's table and pie sizes when there is room; narrower when not.
    EXPECT_EQ(report.captions.columns.width, 700);
    EXPECT_EQ(report.captions.pie.width, 1000);
    EXPECT_EQ(report.captions.pie.height, 300);
    const ReportLayout narrow = LayoutReport(400, 1.0, line, 3, 40);
    EXPECT_LE(narrow.captions.pie.right(), 400);
    EXPECT_LE(narrow.captions.columns.right(), 400);
    EXPECT_GT(narrow.captions.durationWidth, 0);
    EXPECT_LT(narrow.captions.durationWidth, narrow.captions.columns.width);

    // Every row adds its height; the scale grows the fixed parts.
    const ReportLayout longer = LayoutReport(1080, 1.0, line, 103, 40);
    EXPECT_EQ(longer.contentHeight - report.contentHeight, 100 * report.captions.rowHeight);
    const ReportLayout doubled = LayoutReport(2160, 2.0, 2 * line, 3, 40);
    EXPECT_EQ(doubled.captions.pie.height, 600);
    EXPECT_EQ(doubled.captions.rowHeight, 2 * report.captions.rowHeight);
}

TEST(TableLayout, RowsInABandAreThoseItMeets) {
    TableLayout table;
    table.rowCount = 10;
    table.rowsTop = 100;
    table.rowHeight = 20;
    struct Case {
        int top, bottom;
        std::size_t first, last;
    };
    const Case cases[] = {
        {0, 100, 0, 0},      // above the table
        {0, 101, 0, 1},      // one pixel of the first row
        {110, 150, 0, 3},    // rows 0 (partly), 1, 2 (partly)
        {120, 140, 1, 2},    // exactly row 1
        {250, 400, 7, 10},   // the last rows and below
        {400, 500, 10, 10},  // below the table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.RowsIn(c.top, c.bottom), std::make_pair(c.first, c.last))
            << c.top << ".." << c.bottom;
    }
    table.rowCount = 0;
    EXPECT_EQ(table.RowsIn(0, 1000), std::make_pair(std::size_t{0}, std::size_t{0}));
}

TEST(ClampScroll, StaysWithinTheContent) {
    struct Case {
        int position, content, view, expected;
    };
    const Case cases[] = {{-5, 1000, 300, 0},    {0, 1000, 300, 0}, {500, 1000, 300, 500},
                          {900, 1000, 300, 700}, {50, 200, 300, 0}, {10, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampScroll(c.position, c.content, c.view), c.expected)
            << c.position << " in " << c.content << " seen " << c.view;
    }
}

}  // namespace
}  // namespace vesmar
