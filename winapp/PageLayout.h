// Where the window's page puts its parts, in pixels: the banner and the five cells along the top,
// and under them the scrolling report with its title line, each table's rows and its pie. Plain
// arithmetic, apart from any drawing, so that the window and its tests place things alike. The
// sizes are the page's own (a banner 800 px wide, cells of 160 px, tables of 700 px, pies of
// 1000 x 300) times the window's DPI scale, narrowed where the window is narrower.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "report/PageLook.h"

namespace vesmar {

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool Contains(int px, int py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }
};

// The number of cells along the top: the four views and the options.
inline constexpr std::size_t kPageCells = kPageCellTable.size();

struct HeaderLayout {
    LayoutRect banner;
    std::array<LayoutRect, kPageCells> cells;
    int height = 0;  // of the whole header, the gap under it included
};

// The header of a client area clientWidth wide; scale is the DPI over 96.
HeaderLayout LayoutHeader(int clientWidth, double scale);

// The index of the cell at a point of the client area, or kPageCells for none.
std::size_t CellAt(const HeaderLayout& header, int x, int y);

struct TableLayout {
    std::size_t rowCount = 0;
    int rowsTop = 0;        // the first row's top
    int rowHeight = 0;      // every row's
    LayoutRect columns;     // the table's left and width; its height covers every row
    int durationWidth = 0;  // the first column's, its padding included
    LayoutRect pie;         // the pie's picture, labels included

    LayoutRect RowRect(std::size_t row) const;
    // The rows [first, last) that meet the band of content [top, bottom).
    std::pair<std::size_t, std::size_t> RowsIn(int top, int bottom) const;
};

struct ReportLayout {
    LayoutRect title;
    TableLayout captions;
    int ruleY = 0;  // the line between the two tables
    TableLayout filenames;
    int contentHeight = 0;  // the whole report, for the scroll bar
};

// The report in a pane paneWidth wide, its text lineHeight pixels high, with these numbers of
// rows. Content coordinates: y = 0 is the top of the report, whatever is scrolled.
ReportLayout LayoutReport(int paneWidth, double scale, int lineHeight, std::size_t captionRows,
                          std::size_t filenameRows);

// Widens the first column of table to hold a duration textWidth pixels wide with padding on
// both sides, as the page's table sizes its columns to their text ("1 day 2 hour 43 min" whole),
// but never beyond half the table, so the keys keep room.
void FitDurationColumn(TableLayout& table, int textWidth, int padding);

// A scroll position kept within the content: 0 up to contentHeight - viewHeight.
int ClampScroll(int position, int contentHeight, int viewHeight);

}  // namespace vesmar
