#include "report/ReportTable.h"

#include <algorithm>
#include <charconv>

#include "report/ChartQuery.h"
#include "report/DurationText.h"
#include "report/PageLook.h"

namespace vesmar {
namespace {

// The markup around a table and its rows, with the sizes and colours of the page's look. A row
// up to its time is one piece: a month's pane has tens of thousands of rows.
struct TableMarkup {
    std::u16string tableOpen;   // <table class="style3" style="width: 700px" >
    std::u16string rowOpen[2];  // even, odd: up to the row's time
    std::u16string keyCell[2];  // even, odd: from the time to the key
};

void AppendNumber(std::u16string& text, int value) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

TableMarkup MakeTableMarkup() {
    TableMarkup markup;
    markup.tableOpen = u"<table class=\"style3\" style=\"width: ";
    AppendNumber(markup.tableOpen, page::kTableWidth);
    markup.tableOpen += u"px\" >";
    const PageColour* colours[2] = {&page::kEvenRow, &page::kOddRow};
    for (int odd = 0; odd < 2; ++odd) {
        std::u16string& row = markup.rowOpen[odd];
        row = u"<tr><td bgcolor=\"";
        row += colours[odd]->html;
        // The odd row has no blank before "class": the page has always been written this way.
        row += odd ? u"\"class=\"style4\" style=\"width: " : u"\" class=\"style4\" style=\"width: ";
        AppendNumber(row, page::kDurationWidth);
        row += u"px\" >";
        std::u16string& key = markup.keyCell[odd];
        key = u"</td><td bgcolor=\"";
        key += colours[odd]->html;
        key += odd ? u"\" >" : u"\" > ";
    }
    return markup;
}

const TableMarkup& Markup() {
    static const TableMarkup markup = MakeTableMarkup();
    return markup;
}

constexpr std::u16string_view kTableClose = u"</table><br><br>";
constexpr std::u16string_view kRowClose = u"</td></tr>";

// Hands html to sink and empties it once it holds pieceUnits or more; no sink, nothing.
void FlushPiece(std::u16string& html, const PanePieceSink* sink, std::size_t pieceUnits) {
    if (sink == nullptr || html.size() < pieceUnits) return;
    (*sink)(html);
    html.clear();
}

// Rows [begin, end) of the table; a row's colour follows its place in the whole table. Pieces
// end between rows, so a key, and any surrogate pair in it, is never split.
void AppendRows(std::u16string& html, const std::vector<ReportEntry>& rows, std::size_t begin,
                std::size_t end, const PanePieceSink* sink = nullptr, std::size_t pieceUnits = 0) {
    const TableMarkup& markup = Markup();
    for (std::size_t row = begin; row < end; ++row) {
        const std::size_t odd = row % 2;
        html += markup.rowOpen[odd];
        AppendDuration(html, rows[row].m_nSeconds);
        html += markup.keyCell[odd];
        AppendHtmlEscaped(html, rows[row].m_strKey);
        html += kRowClose;
        FlushPiece(html, sink, pieceUnits);
    }
}

// What follows the rows: the table's end and the chart's image element. The query's '&'s are
// written as references, which the engine resolves: it asks for the query PieChartQuery wrote.
void AppendTableEnd(std::u16string& html, const ReportTableData& table,
                    std::u16string_view chartBaseUrl) {
    html += kTableClose;
    html += u"<img src=\"";
    html += chartBaseUrl;
    html += u"/chart?";
    AppendHtmlEscaped(html, PieChartQuery(table.slices));
    html += u"\" /> <br><br>";
}

// Room for rows [begin, end) as they mostly come out (markup, a duration, the key unescaped) and
// the chart: a month view is megabytes, and growing the string by doubling copies it again.
std::size_t EstimatedUnits(const std::vector<ReportEntry>& rows, std::size_t begin,
                           std::size_t end) {
    constexpr std::size_t kRowMarkupUnits = 136;
    constexpr std::size_t kChartUnits = 2048;
    std::size_t units = Markup().tableOpen.size() + kTableClose.size() + kChartUnits;
    for (std::size_t row = begin; row < end; ++row)
        units += kRowMarkupUnits + rows[row].m_strKey.size();
    return units;
}

// The pane with only rows [0, end).
std::u16string RenderPaneHead(const ReportTableData& table, std::size_t end,
                              std::u16string_view chartBaseUrl) {
    std::u16string html;
    html.reserve(EstimatedUnits(table.rows, 0, end));
    html += Markup().tableOpen;
    AppendRows(html, table.rows, 0, end);
    AppendTableEnd(html, table, chartBaseUrl);
    return html;
}

}  // namespace

void AppendHtmlEscaped(std::u16string& html, std::u16string_view text) {
    // Most keys need no reference at all: copy the runs between the characters that do.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::u16string_view reference;
        switch (text[i]) {
            case u'&':
                reference = u"&amp;";
                break;
            case u'<':
                reference = u"&lt;";
                break;
            case u'>':
                reference = u"&gt;";
                break;
            case u'"':
                reference = u"&quot;";
                break;
            default:
                continue;
        }
        html.append(text, runStart, i - runStart);
        html += reference;
        runStart = i + 1;
    }
    html.append(text, runStart);
}

std::u16string RenderTableHtml(const ReportTableData& table, std::u16string_view chartBaseUrl) {
    return RenderPaneHead(table, table.rows.size(), chartBaseUrl);
}

std::u16string RenderTableHtml(const CUsageTable& table, std::u16string_view chartBaseUrl) {
    return RenderTableHtml(TableDataOf(table), chartBaseUrl);
}

void StreamTableHtml(const ReportTableData& table, std::u16string_view chartBaseUrl,
                     const PanePieceSink& sink, std::size_t pieceUnits) {
    std::u16string piece;
    // A row is rarely longer than its markup and a 511-unit key escaped.
    piece.reserve(pieceUnits + 4096);
    piece += Markup().tableOpen;
    AppendRows(piece, table.rows, 0, table.rows.size(), &sink, pieceUnits);
    AppendTableEnd(piece, table, chartBaseUrl);
    sink(piece);
}

std::size_t PaneSteps::units() const {
    std::size_t total = first.size();
    for (const std::u16string& slice : rows) total += slice.size();
    return total;
}

PaneSteps RenderPaneSteps(const ReportTableData& table, std::size_t firstRows,
                          std::u16string_view chartBaseUrl) {
    const std::size_t count = table.rows.size();
    PaneSteps steps;
    if (count <= firstRows || firstRows == 0) {
        steps.first = RenderTableHtml(table, chartBaseUrl);
        return steps;
    }
    steps.first = RenderPaneHead(table, firstRows, chartBaseUrl);
    std::size_t slice = firstRows * 2;
    for (std::size_t row = firstRows; row < count; row += slice, slice *= 2) {
        const std::size_t end = std::min(row + slice, count);
        std::u16string& rows = steps.rows.emplace_back();
        rows.reserve(EstimatedUnits(table.rows, row, end));
        AppendRows(rows, table.rows, row, end);
    }
    return steps;
}

std::u16string RenderTitleHtml(const ReportModel& report) {
    std::u16string html = u"<h2>";
    html += report.title;
    html += u"</h2>";
    return html;
}

ReportPanes RenderPanes(const ReportModel& report, std::u16string_view chartBaseUrl) {
    return {RenderTitleHtml(report), RenderTableHtml(report.captions, chartBaseUrl),
            RenderTableHtml(report.filenames, chartBaseUrl)};
}

void StreamPanes(const ReportModel& report, std::u16string_view chartBaseUrl,
                 const std::function<void(int pane, std::u16string_view piece)>& sink) {
    sink(0, RenderTitleHtml(report));
    StreamTableHtml(report.captions, chartBaseUrl,
                    [&sink](std::u16string_view piece) { sink(1, piece); });
    StreamTableHtml(report.filenames, chartBaseUrl,
                    [&sink](std::u16string_view piece) { sink(2, piece); });
}

ReportPanes RenderTodayView(const CUsageTable& captions, const CUsageTable& filenames, TimeValue T,
                            const IClock& clock, std::u16string_view chartBaseUrl) {
    return RenderPanes(TodayReport(captions, filenames, T, clock), chartBaseUrl);
}

ReportPanes RenderPeriodView(Period period, TimeValue T, const IClock& clock,
                             const CLogLocation& location, CDailyLogFiles& logFiles,
                             std::u16string_view chartBaseUrl) {
    return RenderPanes(PeriodReport(period, T, clock, location, logFiles), chartBaseUrl);
}

}  // namespace vesmar
