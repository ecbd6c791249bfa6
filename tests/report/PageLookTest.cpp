/*
 * Keeps three things in step with the look's table: the hand-written page file named by
 * VESMAR_PAGE_HTML must hold every cell's id, text, width and colours in table order; the report
 * table HTML must use the table's row colours and widths; and PageCellOf must find a cell only by
 * its exact id.
 */
#include "report/PageLook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "report/ReportModel.h"
#include "report/ReportTable.h"

namespace vesmar {
namespace {

// Narrows each code unit by dropping its high byte, so it is only meant for ASCII text.
std::string Ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string PageHtml() {
    std::ifstream file(VESMAR_PAGE_HTML, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Moves one character past each match, so overlapping matches count: "aa" occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The page the Qt window loads is a resource written by hand: it must say what the look's table
// says, which the Windows window draws from.
TEST(PageLook, ThePageResourceHasTheTablesCellsTextsSizesAndColours) {
    const std::string html = PageHtml();
    ASSERT_FALSE(html.empty()) << "could not read " << VESMAR_PAGE_HTML;
    std::size_t at = 0;
    // Each id must occur once, and searching from the previous cell's position means the ids must
    // appear in table order.
    for (const PageCell& cell : kPageCellTable) {
        SCOPED_TRACE(Ascii(cell.elementId));
        const std::string id = "id=\"" + Ascii(cell.elementId) + "\"";
        EXPECT_EQ(Count(html, id), 1u);
        const std::size_t found = html.find(id, at);
        ASSERT_NE(found, std::string::npos) << "cells out of order";
        // The text right after the opening tag's '>' must be the cell text followed at once by
        // "</td>", which is 5 characters long.
        const std::size_t textAt = html.find('>', found) + 1;
        EXPECT_EQ(html.substr(textAt, cell.text.size() + 5), Ascii(cell.text) + "</td>");
        at = found;
    }
    const std::string cellWidth =
        "width: " + std::to_string(page::kCellWidth) + "px; cursor:pointer;";
    EXPECT_EQ(Count(html, cellWidth), kPageCellTable.size());
    EXPECT_EQ(Count(html, ">" + Ascii(page::kBannerText) + "</td>"), 1u);
    EXPECT_EQ(Count(html, "background-color: " + Ascii(page::kBanner.html)), 1u);
    EXPECT_GE(Count(html, "background-color: " + Ascii(page::kCell.html)), 1u);
    EXPECT_GE(Count(html, "color: " + Ascii(page::kHeaderText.html)), 1u);
    EXPECT_GE(Count(html, "font-family: \"" + Ascii(page::kHeaderFont) + "\""), 1u);
    EXPECT_GE(Count(html, "font-family: " + Ascii(page::kReportFont) + ";"), 1u);
    EXPECT_GE(Count(html, "width: " + std::to_string(page::kHeaderWidth) + "px"), 1u);
    EXPECT_GE(Count(html, "height: " + std::to_string(page::kHeaderRowHeight) + "px"), 1u);
    // Three elements use exactly this pane width style.
    EXPECT_EQ(Count(html, "style=\"width: " + std::to_string(page::kPaneWidth) + "px\""), 3u);
}

// The report's rows take their colours and sizes from the table too.
TEST(PageLook, TheReportsRowsUseTheTablesColoursAndSizes) {
    // Two rows with different times; the expected counts of even and odd row colours and duration
    // widths follow from these two rows.
    const std::vector<ReportEntry> rows = {{u"a", 120}, {u"b", 60}};
    const std::string html = Ascii(RenderTableHtml(SortedTableData(rows, nullptr), u"x"));
    EXPECT_NE(html.find("<table class=\"style3\" style=\"width: " +
                        std::to_string(page::kTableWidth) + "px\" >"),
              std::string::npos);
    EXPECT_EQ(Count(html, "bgcolor=\"" + Ascii(page::kEvenRow.html) + "\""), 2u);
    EXPECT_EQ(Count(html, "bgcolor=\"" + Ascii(page::kOddRow.html) + "\""), 2u);
    EXPECT_EQ(Count(html, "width: " + std::to_string(page::kDurationWidth) + "px"), 2u);
}

TEST(PageLook, CellsAreFoundByTheirWholeId) {
    // Each cell is found by address; case changes, a trailing space, the empty id and other names
    // give nullptr.
    for (const PageCell& cell : kPageCellTable) EXPECT_EQ(PageCellOf(cell.elementId), &cell);
    for (std::u16string_view other : {u"DayStat", u"dayStat ", u"", u"TitlePane"})
        EXPECT_EQ(PageCellOf(other), nullptr);
}

}  // namespace
}  // namespace vesmar
