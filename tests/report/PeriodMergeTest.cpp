// The flat merge of a period's files against the table it replaces: the same keys in the same
// order with the same sums, and the same pane HTML.
#include "report/PeriodMerge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "report/ReportTable.h"

namespace vesmar {
namespace {

using Records = std::vector<std::pair<std::u16string, std::int64_t>>;

RecordList ListOf(const Records& records) {
    RecordList list;
    for (const auto& [key, seconds] : records) {
        list.records.push_back({list.keys.size(), key.size(), seconds});
        list.keys += key;
    }
    return list;
}

Records EntriesOf(CMergedTable& merged) {
    Records entries;
    for (const ReportEntry& entry : merged.entries())
        entries.emplace_back(std::u16string(entry.m_strKey), entry.m_nSeconds);
    return entries;
}

Records EntriesOf(const CUsageTable& table) {
    return Records(table.entries().begin(), table.entries().end());
}

TEST(CMergedTable, MergesLikeTheTableItReplaces) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::vector<Records> lists;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"empty lists", {{}, {}}},
        {"one list", {{{u"a", 3}, {u"b", 6}}}},
        {"overlapping days",
         {{{u"editor", 30}, {u"mail", 600}}, {}, {{u"editor", 60}, {u"web", 9}}, {{u"mail", 1}}}},
        // Code unit order: the empty key first, a prefix before its extensions, units above
        // 0x7FFF after the ASCII ones, surrogates before U+E000.
        {"code unit order",
         {{{u"", 1}, {u"a", 2}, {u"ab", 3}, {u"b", 4}},
          {{u"a\u00e9", 5}, {u"\xd83d\xde00", 6}, {u"\ue000", 7}},
          {{u"", 8}, {u"ab", 9}, {u"abc", 10}}}},
        {"a list out of order with a key twice",
         {{{u"b", 1}, {u"a", 2}, {u"b", 4}}, {{u"a", 8}, {u"c", 16}}}},
        {"sums wrap around", {{{u"a", kMax}}, {{u"a", 1}, {u"b", -5}}, {{u"b", 5}}}},
        {"keys sharing long beginnings",
         {{{u"Pull requests | Site - Browser 0001", 3},
           {u"Pull requests | Site - Browser 0002", 3}},
          {{u"Pull requests | Site - Browser 0001", 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMergedTable merged;
        CUsageTable table;
        for (const Records& records : c.lists) {
            RecordList list = ListOf(records);
            merged.AddList(list);
            for (const auto& [key, seconds] : records) table.Add(key, seconds);
        }
        EXPECT_EQ(EntriesOf(merged), EntriesOf(table));
        EXPECT_EQ(merged.Total(), table.Total());
        EXPECT_EQ(RenderTableHtml(SortedTableData(merged.entries(), nullptr)),
                  RenderTableHtml(table));
    }
}

TEST(CMergedTable, EqualTimesKeepKeyOrderInThePane) {
    // Ten entries of equal time: the rows and the chart's eight slices follow key order.
    CMergedTable merged;
    CUsageTable table;
    for (int day = 0; day < 2; ++day) {
        Records records;
        for (char16_t c = u'a'; c < u'k'; ++c) records.emplace_back(std::u16string(1, c), 3);
        if (day == 1) std::swap(records.front(), records.back());
        RecordList list = ListOf(records);
        merged.AddList(list);
        for (const auto& [key, seconds] : records) table.Add(key, seconds);
    }
    EXPECT_EQ(RenderTableHtml(SortedTableData(merged.entries(), nullptr), u"vesmar://c"),
              RenderTableHtml(table, u"vesmar://c"));
}

}  // namespace
}  // namespace vesmar
