/*
 * Turns a width, the DPI scale and the text's line height into the page's rectangles in pixels.
 * LayoutHeader centres the banner and splits its width into cells, which CellAt hit-tests.
 * LayoutReport stacks the title, then the captions table and its pie, the rule, then the filenames
 * table and its pie, all in content coordinates, and ends with the total height. FitDurationColumn
 * can widen a table's first column once its text is measured. RowsIn and RowRect let drawing visit
 * only the rows in view, and ClampScroll keeps the scroll position in range.
 */
#include "winapp/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace vesmar {
namespace {

// Rounds halves away from zero: 8 px at scale 1.25 gives 10.
int Scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

// A block of width pixels (narrowed to the room there is, less margin on each side), centred.
LayoutRect Centred(int roomWidth, int width, int margin, int y, int height) {
    // Room 600, width 700, margin 8: fitted = min(700, 584) = 584, x = 8. When the room is
    // narrower than both margins, the width becomes 0.
    const int fitted = std::max(0, std::min(width, roomWidth - 2 * margin));
    return {(roomWidth - fitted) / 2, y, fitted, height};
}

TableLayout LayoutTable(int paneWidth, double scale, int lineHeight, std::size_t rows, int top) {
    const int margin = Scaled(8, scale);
    TableLayout table;
    table.rowCount = rows;
    table.rowHeight = lineHeight + Scaled(4, scale);
    table.rowsTop = top;
    // Computed in long long and capped at 2^30, so a huge row count cannot overflow int.
    const long long rowsHeight = static_cast<long long>(rows) * table.rowHeight;
    table.columns = Centred(paneWidth, Scaled(page::kTableWidth, scale), margin, top,
                            static_cast<int>(std::min<long long>(rowsHeight, 1 << 30)));
    table.durationWidth = std::min(Scaled(page::kDurationWidth, scale), table.columns.width / 3);
    // Two line breaks after the table, then the pie and two more.
    const int pieTop = table.columns.bottom() + 2 * lineHeight;
    table.pie = Centred(paneWidth, Scaled(page::kPieWidth, scale), margin, pieTop,
                        Scaled(page::kPieHeight, scale));
    return table;
}

}  // namespace

HeaderLayout LayoutHeader(int clientWidth, double scale) {
    HeaderLayout header;
    const int margin = Scaled(8, scale);
    const int rowHeight = Scaled(page::kHeaderRowHeight, scale);
    header.banner =
        Centred(clientWidth, Scaled(page::kHeaderWidth, scale), margin, margin, rowHeight);
    // Five equal cells across the banner's width; the last takes what rounding leaves.
    const int cellsTop = header.banner.bottom() + Scaled(2, scale);
    // With five cells on an 802 px banner, each cell is 160 px and the last is 802 - 640 = 162.
    const int cellWidth = header.banner.width / static_cast<int>(kPageCells);
    for (std::size_t i = 0; i < kPageCells; ++i) {
        const int x = header.banner.x + static_cast<int>(i) * cellWidth;
        const int width = i + 1 == kPageCells ? header.banner.right() - x : cellWidth;
        header.cells[i] = {x, cellsTop, width, rowHeight};
    }
    header.height = cellsTop + rowHeight + margin;
    return header;
}

// Cells do not overlap, so the first hit is the only one.
std::size_t CellAt(const HeaderLayout& header, int x, int y) {
    for (std::size_t i = 0; i < kPageCells; ++i) {
        if (header.cells[i].Contains(x, y)) return i;
    }
    return kPageCells;
}

LayoutRect TableLayout::RowRect(std::size_t row) const {
    return {columns.x, rowsTop + static_cast<int>(row) * rowHeight, columns.width, rowHeight};
}

std::pair<std::size_t, std::size_t> TableLayout::RowsIn(int top, int bottom) const {
    if (rowCount == 0 || rowHeight <= 0 || bottom <= rowsTop) return {0, 0};
    // Row heights are rowHeight apart from rowsTop. With rowsTop 100, height 20 and band [130,
    // 175), first = 30 / 20 = 1 and last = (75 + 19) / 20 = 4, so rows 1 to 3. A band starting
    // above the rows counts from row 0.
    const long long first = std::max(0, top - rowsTop) / rowHeight;
    const long long last = (static_cast<long long>(bottom) - rowsTop + rowHeight - 1) / rowHeight;
    // Caps both ends at rowCount, so a band below the table yields an empty range at the end.
    const auto clamp = [this](long long n) {
        return static_cast<std::size_t>(std::min<long long>(n, static_cast<long long>(rowCount)));
    };
    return {clamp(first), clamp(last)};
}

ReportLayout LayoutReport(int paneWidth, double scale, int lineHeight, std::size_t captionRows,
                          std::size_t filenameRows) {
    ReportLayout report;
    const int margin = Scaled(8, scale);
    // The title is a heading: half as high again as a line, with room above and below.
    report.title =
        Centred(paneWidth, Scaled(page::kPaneWidth, scale), margin, 0, lineHeight * 5 / 2);
    report.captions =
        LayoutTable(paneWidth, scale, lineHeight, captionRows, report.title.bottom() + margin);
    // The rule is two lines below the captions' pie, and the filenames table starts two lines
    // below the rule.
    report.ruleY = report.captions.pie.bottom() + 2 * lineHeight;
    report.filenames =
        LayoutTable(paneWidth, scale, lineHeight, filenameRows, report.ruleY + 2 * lineHeight);
    report.contentHeight = report.filenames.pie.bottom() + 2 * lineHeight;
    return report;
}

void FitDurationColumn(TableLayout& table, int textWidth, int padding) {
    const int wanted = textWidth + 2 * padding;
    // Only ever widens. For a 700 px table, 120 px of text and 6 px padding, wanted is 132. A
    // current width of 100 becomes 132, and 400 px of text is capped at 350.
    table.durationWidth = std::max(table.durationWidth, std::min(wanted, table.columns.width / 2));
}

int ClampScroll(int position, int contentHeight, int viewHeight) {
    // When the content is shorter than the view, the only position is 0.
    return std::clamp(position, 0, std::max(0, contentHeight - viewHeight));
}

}  // namespace vesmar
