// The report's HTML, written from the report model: a view's three panes as the page shows them.
// A table's pane is a table of every row with its time, longest first, followed by the image
// element of the table's pie chart (the eight largest keys and the rest).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/UsageTable.h"
#include "report/ChartService.h"
#include "report/ReportModel.h"

namespace vesmar {

// Appends text with '&', '<', '>' and '"' written as character references.
void AppendHtmlEscaped(std::u16string& html, std::u16string_view text);

// The pane HTML of a table; the chart image is asked of the service at chartBaseUrl (scheme and
// host, no trailing slash).
std::u16string RenderTableHtml(const ReportTableData& table,
                               std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// The same pane for a live table.
std::u16string RenderTableHtml(const CUsageTable& table,
                               std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// Receives a pane's HTML in pieces, in order; a piece is valid only during the call.
using PanePieceSink = std::function<void(std::u16string_view)>;

// RenderTableHtml without holding the whole pane: a month's pane is megabytes, which a program
// that only writes it out need not keep. The pieces, about pieceUnits units each and cut between
// rows, make exactly RenderTableHtml's pane.
void StreamTableHtml(const ReportTableData& table, std::u16string_view chartBaseUrl,
                     const PanePieceSink& sink, std::size_t pieceUnits = 32 * 1024);

// A pane shown in steps: first the whole pane with only its first rows, then the remaining rows
// in slices that, appended in order to the table's body, make the pane as written. A web engine
// parses and lays out a table of thousands of rows for seconds; the first screen needs a few.
struct PaneSteps {
    std::u16string first;
    std::vector<std::u16string> rows;

    // The units of the pane as written whole.
    std::size_t units() const;
};

// The pane of table in steps after firstRows rows; later slices grow in size (each twice the one
// before) so that the engine lays the table out only a few times. A pane of at most firstRows
// rows, or a firstRows of 0, is not split.
PaneSteps RenderPaneSteps(const ReportTableData& table, std::size_t firstRows,
                          std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// The title pane: the title as a heading.
std::u16string RenderTitleHtml(const ReportModel& report);

struct ReportPanes {
    std::u16string title;         // for "TitlePane"
    std::u16string captionHtml;   // for "CaptionOrderPane"
    std::u16string filenameHtml;  // for "FilenameOrderPane"
};

ReportPanes RenderPanes(const ReportModel& report,
                        std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// The panes for a program that only writes them out: the title, then each table's pane in
// pieces, without holding a pane whole. sink gets the index of the pane (0 title, 1 captions,
// 2 programs) and a piece; the pieces of one pane, in order, make RenderPanes' pane.
void StreamPanes(const ReportModel& report, std::u16string_view chartBaseUrl,
                 const std::function<void(int pane, std::u16string_view piece)>& sink);

// The panes of TodayReport and of PeriodReport.
ReportPanes RenderTodayView(const CUsageTable& captions, const CUsageTable& filenames, TimeValue T,
                            const IClock& clock,
                            std::u16string_view chartBaseUrl = ChartServiceBaseUrl);
ReportPanes RenderPeriodView(Period period, TimeValue T, const IClock& clock,
                             const CLogLocation& location, CDailyLogFiles& logFiles,
                             std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

}  // namespace vesmar
