#include "report/ReportTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "report/ChartLabel.h"
#include "report/DecimalText.h"
#include "report/DurationText.h"

namespace vesmar {
namespace {

// The chart shows this many entries on their own slices and gathers the others into one.
constexpr std::size_t kChartSlices = 8;

constexpr std::u16string_view kTableOpen = u"<table class=\"style3\" style=\"width: 700px\" >";
constexpr std::u16string_view kTableClose = u"</table><br><br>";
constexpr std::u16string_view kTimeCellEven =
    u"<td bgcolor=\"#E0E0E0\" class=\"style4\" style=\"width: 100px\" >";
// The odd-row colour has no blank before "class": the page has always been written this way.
constexpr std::u16string_view kTimeCellOdd =
    u"<td bgcolor=\"Silver\"class=\"style4\" style=\"width: 100px\" >";
constexpr std::u16string_view kKeyCellEven = u"</td><td bgcolor=\"#E0E0E0\" > ";
constexpr std::u16string_view kKeyCellOdd = u"</td><td bgcolor=\"Silver\" >";
constexpr std::u16string_view kRowClose = u"</td></tr>";

// Hands html to sink and empties it once it holds pieceUnits or more; no sink, nothing.
void FlushPiece(std::u16string& html, const PanePieceSink* sink, std::size_t pieceUnits) {
    if (sink == nullptr || html.size() < pieceUnits) return;
    (*sink)(html);
    html.clear();
}

// Pieces end between rows, so a key, and any surrogate pair in it, is never split.
void AppendRows(std::u16string& html, const std::vector<ReportEntry>& entries,
                const PanePieceSink* sink, std::size_t pieceUnits) {
    html += kTableOpen;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const bool even = row % 2 == 0;
        html += u"<tr>";
        html += even ? kTimeCellEven : kTimeCellOdd;
        AppendDuration(html, entries[row].m_nSeconds);
        html += even ? kKeyCellEven : kKeyCellOdd;
        AppendHtmlEscaped(html, entries[row].m_strKey);
        html += kRowClose;
        FlushPiece(html, sink, pieceUnits);
    }
    html += kTableClose;
}

// The escaped label of an entry's slice; empty when it cannot be escaped.
std::u16string SliceLabel(const ReportEntry& entry) {
    std::u16string label(entry.m_strKey);
    label += u'(';
    label += FormatDuration(entry.m_nSeconds);
    label += u')';
    std::array<char16_t, kChartTextBufferUnits> buffer{};
    EscapeChartText(label, buffer);
    return std::u16string(buffer.data());
}

std::int64_t TruncateToSeconds(double value) {
    // Saturates where the conversion would be undefined; recording never comes near it.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(value)) return 0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

struct ChartLists {
    std::u16string values;
    std::u16string labels;
};

// The shares are computed in the single and double precision steps the chart has always used,
// so that the same table always yields the same query.
ChartLists BuildChartLists(const std::vector<ReportEntry>& entries, std::int64_t total) {
    ChartLists lists;
    float accumulator = 0.0f;
    const std::size_t slices = std::min(entries.size(), kChartSlices);
    for (std::size_t k = 0; k < slices; ++k) {
        const ReportEntry& entry = entries[k];
        const auto seconds = static_cast<double>(entry.m_nSeconds);
        // A total of 0 (only possible with entries of 0 or negative seconds) gives 0 shares
        // rather than a division by zero.
        const float share =
            total == 0 ? 0.0f : static_cast<float>(seconds * 100.0 / static_cast<double>(total));
        accumulator = static_cast<float>(static_cast<double>(accumulator) + seconds);
        AppendTwoDecimals(lists.values, share);
        lists.values += u',';
        lists.labels += SliceLabel(entry);
        lists.labels += u'|';
    }
    if (entries.size() > kChartSlices) {
        const auto totalAsFloat = static_cast<float>(total);
        const double rest = static_cast<double>(totalAsFloat) - static_cast<double>(accumulator);
        const double restShare = total == 0 ? 0.0 : rest * 100.0 / totalAsFloat;
        AppendTwoDecimals(lists.values, restShare);
        lists.values += u',';
        // The rest label goes into the query as it is: the chart service has always read it so.
        lists.labels += u"Others(";
        lists.labels += FormatDuration(TruncateToSeconds(rest));
        lists.labels += u")|";
    }
    if (!lists.values.empty()) lists.values.pop_back();
    if (!lists.labels.empty()) lists.labels.pop_back();
    return lists;
}

// The pane into html, or, with a sink, to the sink in pieces of about pieceUnits units.
void RenderSortedInto(std::u16string& html, const std::vector<ReportEntry>& entries,
                      std::u16string_view chartBaseUrl, const PanePieceSink* sink,
                      std::size_t pieceUnits) {
    std::int64_t total = 0;
    for (const ReportEntry& entry : entries) total = WrappingAdd(total, entry.m_nSeconds);
    AppendRows(html, entries, sink, pieceUnits);

    const ChartLists chart = BuildChartLists(entries, total);
    html += u"<img src=\"";
    html += chartBaseUrl;
    html += u"/chart?chs=1000x300&amp;cht=p3&amp;chd=t:";
    html += chart.values;
    html += u"&amp;chl=";
    html += chart.labels;
    html += u"\" /> <br><br>";
    if (sink != nullptr) (*sink)(html);
}

std::u16string RenderSortedHtml(const std::vector<ReportEntry>& entries,
                                std::u16string_view chartBaseUrl) {
    // Room for the rows as they mostly come out (markup, a duration, the key unescaped) and the
    // chart: a month view is megabytes, and growing the string by doubling copies it again.
    constexpr std::size_t kRowMarkupUnits = 136;
    constexpr std::size_t kChartUnits = 2048;
    std::size_t units = kTableOpen.size() + kTableClose.size() + kChartUnits;
    for (const ReportEntry& entry : entries) units += kRowMarkupUnits + entry.m_strKey.size();
    std::u16string html;
    html.reserve(units);
    RenderSortedInto(html, entries, chartBaseUrl, nullptr, 0);
    return html;
}

// Longest first; equal times keep the order they came in.
void SortBySeconds(std::vector<ReportEntry>& entries) {
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const ReportEntry& a, const ReportEntry& b) { return a.m_nSeconds > b.m_nSeconds; });
}

}  // namespace

std::vector<ReportEntry> SortedEntries(const CUsageTable& table) {
    std::vector<ReportEntry> entries;
    entries.reserve(table.size());
    for (const auto& [key, seconds] : table.entries()) entries.push_back({key, seconds});
    SortBySeconds(entries);
    return entries;
}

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

std::u16string RenderTableHtml(const CUsageTable& table, std::u16string_view chartBaseUrl) {
    return RenderSortedHtml(SortedEntries(table), chartBaseUrl);
}

std::u16string RenderEntriesHtml(std::vector<ReportEntry> entries,
                                 std::u16string_view chartBaseUrl) {
    SortBySeconds(entries);
    return RenderSortedHtml(entries, chartBaseUrl);
}

void StreamEntriesHtml(std::vector<ReportEntry> entries, std::u16string_view chartBaseUrl,
                       const PanePieceSink& sink, std::size_t pieceUnits) {
    SortBySeconds(entries);
    std::u16string piece;
    // A row is rarely longer than its markup and a 511-unit key escaped.
    piece.reserve(pieceUnits + 4096);
    RenderSortedInto(piece, entries, chartBaseUrl, &sink, pieceUnits);
}

std::optional<std::u16string> PaneChartQuery(std::u16string_view paneHtml,
                                             std::u16string_view chartBaseUrl) {
    // The image comes last, and keys in the rows are escaped, so the last "<img src=" is it.
    std::u16string start = u"<img src=\"";
    start += chartBaseUrl;
    start += u"/chart?";
    const std::size_t at = paneHtml.rfind(start);
    if (at == std::u16string_view::npos) return std::nullopt;
    const std::size_t begin = at + start.size();
    const std::size_t end = paneHtml.find(u'"', begin);
    if (end == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view attribute = paneHtml.substr(begin, end - begin);

    static constexpr std::pair<std::u16string_view, char16_t> kReferences[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}};
    std::u16string query;
    query.reserve(attribute.size());
    for (std::size_t i = 0; i < attribute.size();) {
        bool replaced = false;
        for (const auto& [reference, character] : kReferences) {
            if (attribute.substr(i, reference.size()) == reference) {
                query += character;
                i += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) query += attribute[i++];
    }
    return query;
}

PaneSteps SplitPaneRows(std::u16string_view paneHtml, std::size_t firstRows) {
    // Keys are escaped in the rows, so "<tr>" only starts a row and "</table>" ends the table.
    const std::size_t tableEnd = paneHtml.find(u"</table>");
    std::vector<std::size_t> rowStarts;
    if (tableEnd != std::u16string_view::npos) {
        for (std::size_t at = paneHtml.find(u"<tr>"); at < tableEnd;
             at = paneHtml.find(u"<tr>", at + 1)) {
            rowStarts.push_back(at);
        }
    }
    PaneSteps steps;
    if (rowStarts.size() <= firstRows || firstRows == 0) {
        steps.first = paneHtml;
        return steps;
    }
    steps.first = paneHtml.substr(0, rowStarts[firstRows]);
    steps.first += paneHtml.substr(tableEnd);
    std::size_t slice = firstRows * 2;
    for (std::size_t row = firstRows; row < rowStarts.size(); row += slice, slice *= 2) {
        const std::size_t end = row + slice < rowStarts.size() ? rowStarts[row + slice] : tableEnd;
        steps.rows.push_back(paneHtml.substr(rowStarts[row], end - rowStarts[row]));
    }
    return steps;
}

}  // namespace vesmar
