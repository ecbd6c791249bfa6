// One usage table as the HTML of a report pane: a table of every key with its time, longest
// first, followed by the image element of a pie chart of the eight largest keys and the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/UsageTable.h"
#include "report/ChartService.h"

namespace vesmar {

// One row of a report. The key points into the table it came from, which must outlive it.
struct ReportEntry {
    std::u16string_view m_strKey;
    std::int64_t m_nSeconds = 0;
};

// The table's entries, longest time first; equal times keep the table's ascending key order.
std::vector<ReportEntry> SortedEntries(const CUsageTable& table);

// Appends text with '&', '<', '>' and '"' written as character references.
void AppendHtmlEscaped(std::u16string& html, std::u16string_view text);

// The pane HTML of table; the chart image is asked of the service at chartBaseUrl (scheme and
// host, no trailing slash).
std::u16string RenderTableHtml(const CUsageTable& table,
                               std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// The query of the pane's chart image as the pane wrote it (character references resolved):
// what follows chartBaseUrl + "/chart?" in the image's address. Nothing when the pane has no
// such image.
std::optional<std::u16string> PaneChartQuery(
    std::u16string_view paneHtml, std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// A pane shown in steps: first the whole pane with only its first rows, then the remaining rows
// in slices that, appended in order to the table's body, make the pane as written. A web engine
// parses and lays out a table of thousands of rows for seconds; the first screen needs a few.
struct PaneSteps {
    std::u16string first;
    std::vector<std::u16string_view> rows;  // point into the pane, which must outlive them
};

// Splits a pane of RenderTableHtml after firstRows rows; later slices grow in size (each twice
// the one before) so that the engine lays the table out only a few times. A pane of at most
// firstRows rows is not split.
PaneSteps SplitPaneRows(std::u16string_view paneHtml, std::size_t firstRows);

// The same pane for entries given in ascending key order, each key once (a merged period).
std::u16string RenderEntriesHtml(std::vector<ReportEntry> entries,
                                 std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// Receives a pane's HTML in pieces, in order; a piece is valid only during the call.
using PanePieceSink = std::function<void(std::u16string_view)>;

// RenderEntriesHtml without holding the whole pane: a month's pane is megabytes, which a program
// that only writes it out need not keep. The pieces, about pieceUnits units each and cut between
// rows, make exactly RenderEntriesHtml's pane.
void StreamEntriesHtml(std::vector<ReportEntry> entries, std::u16string_view chartBaseUrl,
                       const PanePieceSink& sink, std::size_t pieceUnits = 32 * 1024);

}  // namespace vesmar
