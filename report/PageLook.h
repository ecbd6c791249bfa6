// The page's look, written once: the banner and the cells along its top (their element ids and
// texts, and what a click on each opens), the colours and the sizes of the page and its report.
// The HTML writer (ReportTable) and the Windows window, which draws the page natively, both read
// it; res/page.html, a resource the Qt window loads, is checked against it by a test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "report/Period.h"

namespace vesmar {

// A colour as the native window paints it (0xRRGGBB) and as the page's markup names it.
struct PageColour {
    std::uint32_t rgb;
    std::u16string_view html;

    constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(rgb >> 16); }
    constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(rgb >> 8); }
    constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(rgb); }
};

namespace page {

inline constexpr std::u16string_view kWindowTitle = u"Logging Application Time";
inline constexpr std::u16string_view kBannerText = u"Logging Your Computer Activities";
// The banner's and the cells' face, as both are written in the page.
inline constexpr std::u16string_view kHeaderFont = u"Arial Black";
inline constexpr std::u16string_view kReportFont = u"Arial";

inline constexpr PageColour kBanner{0x46B616, u"#46B616"};
inline constexpr PageColour kCell{0x009933, u"#009933"};
inline constexpr PageColour kHeaderText{0xFFFFFF, u"#FFFFFF"};
inline constexpr PageColour kPaper{0xFFFFFF, u"#FFFFFF"};
inline constexpr PageColour kInk{0x000000, u"#000000"};
// The rows alternate, the first (row 0) even; the page has always named the odd one "Silver".
inline constexpr PageColour kEvenRow{0xE0E0E0, u"#E0E0E0"};
inline constexpr PageColour kOddRow{0xC0C0C0, u"Silver"};
// The line between the two tables, as a web engine draws the page's <hr>.
inline constexpr PageColour kRule{0xA0A0A0, u"#A0A0A0"};

// Sizes in CSS pixels (at 96 DPI).
inline constexpr int kHeaderWidth = 800;     // the banner, and the row of cells under it
inline constexpr int kHeaderRowHeight = 30;  // the banner's and the cells' row
inline constexpr int kCellWidth = 160;       // each cell
inline constexpr int kPaneWidth = 1024;      // the title pane and the two table panes
inline constexpr int kTableWidth = 700;      // a table of the report
inline constexpr int kDurationWidth = 100;   // a table's first column, the durations
inline constexpr int kPieWidth = 1000;       // a table's pie chart, labels included
inline constexpr int kPieHeight = 300;

}  // namespace page

// What a click on a cell opens.
enum class CellAction { kToday, kPeriod, kOption };

struct PageCell {
    std::u16string_view elementId;  // the id of the cell's element in the page
    std::u16string_view text;
    CellAction action;
    Period period;  // the period a kPeriod cell shows
};

// The cells, left to right.
inline constexpr std::array<PageCell, 5> kPageCellTable = {{
    {u"dayStat", u"Today statistics", CellAction::kToday, Period::kDay},
    {u"weekStat", u"This week statistics", CellAction::kPeriod, Period::kWeek},
    {u"sevenDaysStat", u"7 days statistics", CellAction::kPeriod, Period::kSevenDays},
    {u"monthStat", u"This month statistics", CellAction::kPeriod, Period::kMonth},
    {u"option", u"Option", CellAction::kOption, Period::kDay},
}};

// The cell whose element id is id (matched whole, case-sensitively), or null.
const PageCell* PageCellOf(std::u16string_view id);

// The period a page element id stands for: "weekStat", "sevenDaysStat", "monthStat".
std::optional<Period> PeriodFromElementId(std::u16string_view id);

}  // namespace vesmar
