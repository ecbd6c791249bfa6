/*
 * Checks how a usage table becomes the report's HTML pane: a table of rows sorted longest first in
 * alternating colours, then a pie chart image whose URL carries each entry's share and label. Most
 * tests fill a fresh table, render it against a fixed test base URL and cut the parts they check
 * out of the HTML with the small string helpers below. Later tests feed the same data through
 * TableDataOf and check that PieChartQuery, StreamTableHtml and RenderPaneSteps each give back
 * exactly what RenderTableHtml writes.
 */
#include "report/ReportTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/ChartQuery.h"
#include "report/DurationText.h"

namespace vesmar {
namespace {

// Fixed chart service base, so expected strings do not depend on the built-in one; the renderer
// writes "/chart?" and the query after it.
constexpr std::u16string_view kBase = u"http://chart.test";

using Entries = std::vector<std::pair<std::u16string, std::int64_t>>;

void Fill(CUsageTable& table, const Entries& entries) {
    for (const auto& [key, seconds] : entries) table.Add(key, seconds);
}

// A fresh table per call, so entries from one case never carry over into another.
std::u16string Render(const Entries& entries) {
    CUsageTable table;
    Fill(table, entries);
    return RenderTableHtml(table, kBase);
}

// Returns the text between the first `from` and the next `to` after it. A missing `from` gives the
// "<missing>" marker so the comparison fails readably; a missing `to` leaves end at npos, and
// substr clamps the oversized count to the rest of the text.
std::u16string Between(const std::u16string& text, std::u16string_view from,
                       std::u16string_view to) {
    const std::size_t start = text.find(from);
    if (start == std::u16string::npos) return u"<missing>";
    const std::size_t end = text.find(to, start + from.size());
    return text.substr(start + from.size(), end - start - from.size());
}

// In the page the query's '&' separators are written as "&amp;", so the value list ends where the
// escaped label parameter begins.
std::u16string ValueList(const std::u16string& html) {
    return Between(html, u"chd=t:", u"&amp;chl=");
}
// The labels run to the end of the img src attribute, which the renderer closes with exactly this
// sequence.
std::u16string LabelList(const std::u16string& html) {
    return Between(html, u"&amp;chl=", u"\" /> <br><br>");
}

// The colour of each row's first cell, top to bottom.
std::vector<std::u16string> RowColours(const std::u16string& html) {
    std::vector<std::u16string> colours;
    for (std::size_t at = html.find(u"<tr><td bgcolor=\""); at != std::u16string::npos;
         at = html.find(u"<tr><td bgcolor=\"", at + 1)) {
        // 17 is the length of "<tr><td bgcolor=\"", so start is the colour's first character.
        const std::size_t start = at + 17;
        colours.push_back(html.substr(start, html.find(u'"', start) - start));
    }
    return colours;
}

// The key cells, top to bottom, as written (escaped).
std::vector<std::u16string> KeyCells(const std::u16string& html) {
    std::vector<std::u16string> keys;
    // Each row has one "</td><td bgcolor=" between its duration cell and its key cell.
    for (std::size_t at = html.find(u"</td><td bgcolor="); at != std::u16string::npos;
         at = html.find(u"</td><td bgcolor=", at + 1)) {
        // Skipping the five characters of "</td>" puts the search inside the key cell's opening
        // tag, whose '>' comes right before the key.
        std::size_t start = html.find(u'>', at + 5) + 1;
        if (html[start] == u' ') ++start;  // the blank after an even row's colour
        keys.push_back(html.substr(start, html.find(u"</td></tr>", start) - start));
    }
    return keys;
}

TEST(RenderTableHtml, WorkedExampleByteForByte) {
    const std::u16string expected =
        u"<table class=\"style3\" style=\"width: 700px\" >"
        u"<tr><td bgcolor=\"#E0E0E0\" class=\"style4\" style=\"width: 100px\" >3 min</td>"
        u"<td bgcolor=\"#E0E0E0\" > notepad.exe</td></tr>"
        u"<tr><td bgcolor=\"Silver\"class=\"style4\" style=\"width: 100px\" >1 min</td>"
        u"<td bgcolor=\"Silver\" >explorer.exe</td></tr>"
        u"</table><br><br>"
        u"<img src=\"http://chart.test/chart?chs=1000x300&amp;cht=p3&amp;chd=t:75.00,25.00"
        u"&amp;chl=notepad.exe(3%20min)|explorer.exe(1%20min)\" /> <br><br>";
    EXPECT_EQ(Render({{u"explorer.exe", 60}, {u"notepad.exe", 180}}), expected);
}

// With no entries the table is just its opening and closing tags and both chart lists are empty,
// yet the image is still written.
TEST(RenderTableHtml, EmptyTableHasNoRowsValuesOrLabels) {
    EXPECT_EQ(Render({}),
              u"<table class=\"style3\" style=\"width: 700px\" ></table><br><br>"
              u"<img src=\"http://chart.test/chart?chs=1000x300&amp;cht=p3&amp;chd=t:&amp;chl=\" "
              u"/> <br><br>");
}

// Without a base argument the image points at ChartServiceBaseUrl.
TEST(RenderTableHtml, DefaultsToTheBuiltInChartService) {
    CUsageTable table;
    table.Add(u"a", 60);
    const std::u16string html = RenderTableHtml(table);
    EXPECT_NE(html.find(u"<img src=\"" + std::u16string(ChartServiceBaseUrl) + u"/chart?chs="),
              std::u16string::npos);
}

// Three seconds are the whole total, so the share is 100.00, while the duration truncates to 0 min
// because it is under a minute.
TEST(RenderTableHtml, OneEntryIsOneEvenRowAndTheWholePie) {
    const std::u16string html = Render({{u"only", 3}});
    EXPECT_EQ(RowColours(html), std::vector<std::u16string>{u"#E0E0E0"});
    EXPECT_EQ(ValueList(html), u"100.00");
    EXPECT_EQ(LabelList(html), u"only(0%20min)");
}

// Sorted: e (600), c (120), then the 60-second ties a, b, d in key order though they were added as
// d, b, a; colours alternate from the even colour on, whatever the keys.
TEST(RenderTableHtml, RowsAlternateLongestFirstAndTiesKeepKeyOrder) {
    const std::u16string html =
        Render({{u"d", 60}, {u"c", 120}, {u"b", 60}, {u"a", 60}, {u"e", 600}});
    EXPECT_EQ(RowColours(html), (std::vector<std::u16string>{u"#E0E0E0", u"Silver", u"#E0E0E0",
                                                             u"Silver", u"#E0E0E0"}));
    EXPECT_EQ(KeyCells(html), (std::vector<std::u16string>{u"e", u"c", u"a", u"b", u"d"}));
}

// The chart stops at eight slices and a rest, but the table keeps all 40 rows, including the entry
// with zero seconds.
TEST(RenderTableHtml, EveryEntryGetsARow) {
    Entries entries;
    for (int i = 0; i < 40; ++i) entries.push_back({u"key" + std::u16string(1, u'A' + i), i});
    EXPECT_EQ(RowColours(Render(entries)).size(), 40u);
}

// Keys 'b' to 'i' with 100 to 800 seconds.
TEST(RenderTableHtml, EightEntriesHaveNoRestSlice) {
    Entries entries;
    for (int i = 1; i <= 8; ++i) entries.push_back({std::u16string(1, u'a' + i), i * 100});
    const std::u16string html = Render(entries);
    // 3600 seconds in all: each share is seconds / 36.
    EXPECT_EQ(ValueList(html), u"22.22,19.44,16.67,13.89,11.11,8.33,5.56,2.78");
    // With exactly eight entries nothing is left over, so no rest slice is labelled.
    EXPECT_EQ(html.find(u"Others"), std::u16string::npos);
}

// Each case gives nine values and nine labels: eight own slices, then the rest. Worked: with 70
// entries the rest holds minutes 1 to 62, 62 × 63 / 2 = 1953 of 70 × 71 / 2 = 2485 minutes, which
// is 78.59 percent, and 1953 minutes read as 1 day 8 hour 33 min. The rest's label keeps its plain
// space where the other labels have %20.
TEST(RenderTableHtml, TheRestGathersEverythingAfterTheEighthUnencoded) {
    struct RestCase {
        int entries;
        const char16_t* lastValue;
        const char16_t* restLabel;
    };
    // Entry i has i minutes; the eight longest take their own slices.
    const RestCase cases[] = {
        {9, u"2.22", u"Others(1 min)"},                  // 1 of 45 minutes
        {12, u"12.82", u"Others(10 min)"},               // 1+2+3+4 of 78 minutes
        {70, u"78.59", u"Others(1 day 8 hour 33 min)"},  // 1..62 of 2485 minutes
    };
    for (const auto& c : cases) {
        Entries entries;
        for (int i = 1; i <= c.entries; ++i) {
            // Keys from U+0101 up are distinct and so are the seconds, so slice order follows
            // duration alone.
            entries.push_back({u"k" + std::u16string(1, static_cast<char16_t>(0x100 + i)), i * 60});
        }
        const std::u16string html = Render(entries);
        const std::u16string values = ValueList(html);
        // Eight commas and eight pipes mean nine entries in each list.
        EXPECT_EQ(std::count(values.begin(), values.end(), u','), 8) << c.entries;
        EXPECT_EQ(values.substr(values.rfind(u',') + 1), c.lastValue) << c.entries;
        const std::u16string labels = LabelList(html);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), u'|'), 8) << c.entries;
        EXPECT_EQ(labels.substr(labels.rfind(u'|') + 1), c.restLabel) << c.entries;
    }
}

TEST(RenderTableHtml, ExactHalfShareRoundsUp) {
    // One second in 800 is exactly 0.125 percent.
    const std::u16string html = Render({{u"a", 1}, {u"b", 799}});
    // 799/800 is 99.875 and 1/800 is 0.125; both exact halves round up at two places.
    EXPECT_EQ(ValueList(html), u"99.88,0.13");
}

TEST(RenderTableHtml, EscapesKeysInTheCellAndInTheLabel) {
    // In the cell only '&', '<', '>' and the double quote become references. In the label the key
    // is percent-encoded with lowercase hex, so the '|' and ',' that delimit the chart's lists
    // appear as %7c and %2c and cannot split it. The 120-second key comes first.
    const std::u16string html = Render({{u"a&b <c> \"d\" |e,f", 120}, {u"100%", 60}});
    EXPECT_EQ(KeyCells(html),
              (std::vector<std::u16string>{u"a&amp;b &lt;c&gt; &quot;d&quot; |e,f", u"100%"}));
    EXPECT_EQ(LabelList(html), u"a%26b%20%3cc%3e%20%22d%22%20%7ce%2cf(2%20min)|100%(1%20min)");
}

TEST(RenderTableHtml, LabelTooLongToEscapeIsEmptyButKeepsItsValue) {
    // 120 Hangul syllables take 1080 characters once escaped.
    const std::u16string longKey(120, u'\uac00');
    // The short key has 180 seconds and sorts first, so the long key's empty label is the one
    // after the pipe, while its row, at index 1, still shows the key in full.
    const std::u16string html = Render({{longKey, 60}, {u"x", 180}});
    EXPECT_EQ(ValueList(html), u"75.00,25.00");
    EXPECT_EQ(LabelList(html), u"x(3%20min)|");
    EXPECT_EQ(KeyCells(html)[1], longKey);
}

TEST(RenderTableHtml, ZeroTotalGivesZeroSharesInsteadOfDivisionByZero) {
    // 5 + (−5) = 0, so both shares are 0.00 rather than a division by zero. In the second case
    // nine ones and a −9 also total 0: a to h take slices, and the rest (i's 1 and z's −9) is 0.00
    // too, nine values in all.
    EXPECT_EQ(ValueList(Render({{u"a", 5}, {u"b", -5}})), u"0.00,0.00");

    Entries entries{{u"z", -9}};
    for (int i = 0; i < 9; ++i) entries.push_back({std::u16string(1, u'a' + i), 1});
    EXPECT_EQ(ValueList(Render(entries)), u"0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");
}

TEST(TableDataOf, LongestFirstWithTiesInKeyOrder) {
    CUsageTable table;
    // The empty key and the negative seconds are kept and sort last; the equal fives go in key
    // order.
    Fill(table, {{u"b", 5}, {u"a", 5}, {u"c", 9}, {u"", -1}});
    std::vector<std::pair<std::u16string, std::int64_t>> sorted;
    for (const ReportEntry& entry : TableDataOf(table).rows) {
        sorted.emplace_back(entry.m_strKey, entry.m_nSeconds);
    }
    EXPECT_EQ(sorted, (Entries{{u"c", 9}, {u"a", 5}, {u"b", 5}, {u"", -1}}));
}

TEST(PieChartQuery, IsWhatThePanesImageAsksFor) {
    CUsageTable table;
    Fill(table, {{u"Pull requests | Site", 180}, {u"a%7Cb & c", 60}});
    // PieChartQuery gives the query with plain '&' separators; spaces in the keys become %20, the
    // '|' %7c and the '&' %26.
    const std::u16string query = PieChartQuery(TableDataOf(table).slices);
    EXPECT_EQ(query,
              u"chs=1000x300&cht=p3&chd=t:75.00,25.00&chl=Pull%20requests%20%7c%20Site(3%20min)|"
              u"a%7Cb%20%26%20c(1%20min)");
    // The pane writes it with its '&'s as references, which the engine resolves again.
    std::u16string attribute;
    // Escaping the raw query for an attribute must give exactly what the pane's img src holds
    // after the base and "/chart?".
    AppendHtmlEscaped(attribute, query);
    EXPECT_NE(RenderTableHtml(table, kBase)
                  .find(u"<img src=\"" + std::u16string(kBase) + u"/chart?" + attribute + u"\" />"),
              std::u16string::npos);
}

// Rebuilds a pane from its steps as the page does: the rows go in before the table's end.
std::u16string Reassemble(const PaneSteps& steps) {
    std::u16string pane = steps.first;
    // Each insert goes at end, which then moves past what was inserted, so the steps stay in order
    // before "</table>". The first step must contain "</table>"; otherwise end is npos and insert
    // throws std::out_of_range.
    std::size_t end = pane.find(u"</table>");
    for (const std::u16string& rows : steps.rows) {
        pane.insert(end, rows);
        end += rows.size();
    }
    return pane;
}

// The pieces of a streamed pane make the pane whole, however small the pieces: rows with
// references and surrogate pairs are never cut.
TEST(StreamTableHtml, PiecesMakeThePaneAsRendered) {
    CUsageTable table;
    for (int i = 0; i < 40; ++i) {
        // Each key carries '<', '>' and '&', which become multi-unit references, and U+1F600, a
        // surrogate pair in UTF-16, plus a tail that grows by 7 units per entry so rows differ in
        // length.
        table.Add(u"key <" + std::u16string(1, u'A' + i) + u"> & \U0001F600 " +
                      std::u16string(static_cast<std::size_t>(i * 7), u'x'),
                  i * 13 + 1);
    }
    const ReportTableData data = TableDataOf(table);
    const std::u16string whole = RenderTableHtml(table, kBase);
    // One unit is less than any row, 100 units hold some rows but not the pane, and 1 << 20 hold
    // the whole pane.
    for (std::size_t pieceUnits : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
        SCOPED_TRACE(pieceUnits);
        std::u16string joined;
        std::size_t pieces = 0;
        StreamTableHtml(
            data, kBase,
            [&](std::u16string_view piece) {
                EXPECT_FALSE(piece.empty());
                // A high surrogate at a piece's end would mean a pair was split between two
                // pieces.
                EXPECT_FALSE(piece.back() >= 0xD800 && piece.back() <= 0xDBFF);
                joined += piece;
                ++pieces;
            },
            pieceUnits);
        EXPECT_EQ(joined, whole);
        // With a one-unit limit every row overflows, yet a piece still holds whole rows only, one
        // per row and one for the chart.
        if (pieceUnits == 1) {
            EXPECT_EQ(pieces, 41u);  // a piece per row, and the chart
        } else if (pieceUnits == 100) {
            EXPECT_GT(pieces, 1u);
        } else {
            EXPECT_EQ(pieces, 1u);
        }
    }
}

// RenderPaneSteps puts firstRows rows into steps.first and the rest into steps.rows. In these
// cases each later step is twice the one before, starting at twice firstRows, and the last takes
// what remains: 30 rows with 3 first go 3, 6, 12 and the remaining 9. With firstRows 0 nothing is
// split off.
TEST(RenderPaneSteps, StepsMakeThePaneAsWritten) {
    const struct {
        int rows;
        std::size_t firstRows;
        std::vector<std::size_t> rowsPerStep;  // after the first
    } cases[] = {
        {0, 3, {}},      {3, 3, {}},          {4, 3, {1}}, {9, 3, {6}},
        {10, 3, {6, 1}}, {30, 3, {6, 12, 9}}, {5, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        Entries entries;
        for (int i = 0; i < c.rows; ++i)
            entries.emplace_back(u"key <" + std::u16string(1, u'A' + i) + u">", i + 1);
        const std::u16string html = Render(entries);
        CUsageTable table;
        Fill(table, entries);
        const PaneSteps steps = RenderPaneSteps(TableDataOf(table), c.firstRows, kBase);
        EXPECT_EQ(Reassemble(steps), html);
        // units() must equal the pane's full length in UTF-16 code units.
        EXPECT_EQ(steps.units(), html.size());
        std::vector<std::size_t> sizes;
        for (const std::u16string& rows : steps.rows) {
            std::size_t count = 0;
            for (std::size_t at = rows.find(u"<tr>"); at != std::u16string_view::npos;
                 at = rows.find(u"<tr>", at + 1))
                ++count;
            sizes.push_back(count);
        }
        EXPECT_EQ(sizes, c.rowsPerStep);
        // Only when rows were split off must the first step hold exactly firstRows rows; otherwise
        // it holds every row, which may be fewer.
        if (!steps.rows.empty()) {
            EXPECT_EQ(RowColours(steps.first).size(), c.firstRows);
        }
    }
}

}  // namespace
}  // namespace vesmar
