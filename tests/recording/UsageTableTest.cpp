/*
 * Checks CUsageTable, which sums seconds per UTF-16 key. Add merges a repeated key into one entry,
 * entries() walks the keys in the unsigned code-unit order that KeyLess gives, Total sums every
 * entry, and Clear empties the table. SortedAppender is a second way to add into an existing
 * table, and it must leave exactly the entries that Add would leave.
 */
#include "recording/UsageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vesmar {
namespace {

// Returns the keys in the table's walking order, so that order can be compared against a plain
// vector.
std::vector<std::u16string> Keys(const CUsageTable& table) {
    std::vector<std::u16string> keys;
    for (const auto& [key, seconds] : table.entries()) keys.push_back(key);
    return keys;
}

TEST(UsageTable, EmptyKeyIsAnOrdinaryKey) {
    CUsageTable table;
    table.Add(u"", 3);
    table.Add(u"", 3);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.entries().at(u""), 6);
}

TEST(UsageTable, LetterCaseMakesDistinctKeys) {
    CUsageTable table;
    table.Add(u"Notepad", 3);
    table.Add(u"notepad", 3);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.entries().at(u"Notepad"), 3);
    EXPECT_EQ(table.entries().at(u"notepad"), 3);
}

TEST(UsageTable, WalksInCodeUnitOrder) {
    CUsageTable table;
    // Code-unit order puts the empty key first and uppercase before lowercase ('A' is 0x41, 'a' is
    // 0x61). It also puts a key before its own extensions, so "a" comes before "ab".
    for (std::u16string key : {u"b", u"ab", u"B", u"a", u"A", u""}) table.Add(key, 1);
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"", u"A", u"B", u"a", u"ab", u"b"}));
}

TEST(UsageTable, OrdersByUnsignedUnitsNotCodePoints) {
    CUsageTable table;
    table.Add(u"\uAC00", 1);      // Hangul syllable
    table.Add(u"zzz", 1);         // ASCII sorts before it
    table.Add(u"\uFF21", 1);      // fullwidth A, above every surrogate unit
    // Code-point order would put U+1F600 last. Its first unit, 0xD83D, lies between 0xAC00 and
    // 0xFF21, so in code-unit order it sorts third.
    table.Add(u"\U0001F600", 1);  // surrogate pair D83D DE00
    EXPECT_EQ(Keys(table),
              (std::vector<std::u16string>{u"zzz", u"\uAC00", u"\U0001F600", u"\uFF21"}));
}

// The key order must be exactly the code-unit order of std::u16string, wherever in a long
// common prefix the first difference falls, and whichever unit's high byte decides.
TEST(UsageTable, KeyOrderMatchesCodeUnitComparison) {
    const std::u16string prefix = u"Some Document Title - Editor";  // longer than a few words
    std::vector<std::u16string> keys = {u"", prefix};
    for (std::size_t cut : {0u, 1u, 3u, 4u, 5u, 8u, 27u}) {
        // The units straddle the high-byte boundary (0x00FF, 0x0100) and include a lone surrogate
        // and both extremes. Each key also gets a longer twin, and cut 27 puts the difference at
        // the prefix's last unit.
        for (char16_t unit : {0x0001, 0x0061, 0x00FF, 0x0100, 0xD800, 0xFFFF}) {
            std::u16string key = prefix.substr(0, cut);
            key += unit;
            keys.push_back(key);
            keys.push_back(key + u"tail");
        }
    }
    const KeyLess less;
    for (const auto& a : keys) {
        // Every ordered pair is checked, including each key against itself, where both sides must
        // be false.
        for (const auto& b : keys) EXPECT_EQ(less(a, b), a < b) << a.size() << " " << b.size();
    }
}

TEST(UsageTable, TotalSumsEveryEntry) {
    CUsageTable table;
    EXPECT_EQ(table.Total(), 0);
    table.Add(u"x", 3);
    table.Add(u"y", 3);
    table.Add(u"x", 3);
    EXPECT_EQ(table.Total(), 9);
    EXPECT_EQ(table.size(), 2u);
}

TEST(UsageTable, AdditionCarriesAndWrapsInSixtyFourBits) {
    CUsageTable table;
    // 2^32 plus 3 must carry past 32 bits to give 4294967299. INT64_MAX plus 1 is expected to wrap
    // to INT64_MIN rather than saturate.
    table.Add(u"k", 4294967296);
    table.Add(u"k", 3);
    EXPECT_EQ(table.entries().at(u"k"), 4294967299);

    table.Add(u"max", INT64_MAX);
    table.Add(u"max", 1);
    EXPECT_EQ(table.entries().at(u"max"), INT64_MIN);
}

TEST(UsageTable, ClearKeepsTheTableUsable) {
    CUsageTable table;
    table.Add(u"a", 1);
    table.Add(u"b", 2);
    table.Clear();
    EXPECT_TRUE(table.empty());
    table.Add(u"x", 3);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.entries().at(u"x"), 3);
    // The tag is unchanged by Clear.
    EXPECT_EQ(table.tag(), u"Vesmar");
}

}  // namespace
}  // namespace vesmar

namespace vesmar {
namespace {

// The appender must leave exactly what Add leaves, whatever order the keys come in and
// whatever the table held before.
TEST(UsageTableSortedAppender, AgreesWithAdd) {
    // The before keys are added with 7 seconds to both tables. The added keys go through Add for
    // one table and the appender for the other, with seconds 1, 2, 3 and so on, so a key summed
    // into the wrong entry shows up as a different total.
    struct Case {
        const char* name;
        std::vector<std::u16string> before;
        std::vector<std::u16string> added;
    };
    std::vector<std::u16string> many, everyThird;
    for (int i = 0; i < 100; ++i) {
        // The letter comes from i % 26 and the digit from i / 26, so i = 0 gives "kA0" and i = 27
        // gives "kB1". The list many is therefore not in sorted order.
        std::u16string key = u"k" + std::u16string(1, char16_t(u'A' + i % 26)) +
                             std::u16string(1, char16_t(u'0' + i / 26));
        many.push_back(key);
        if (i % 3 == 0) everyThird.push_back(key);
    }
    std::vector<std::u16string> sortedMany = many;
    std::sort(sortedMany.begin(), sortedMany.end());
    std::vector<std::u16string> reversed(sortedMany.rbegin(), sortedMany.rend());
    const Case cases[] = {
        {"sorted into empty", {}, sortedMany},
        {"sorted into a sparse table", everyThird, sortedMany},
        {"sparse into a full table", sortedMany, everyThird},
        {"reversed", everyThird, reversed},
        {"unsorted with repeats", {u"m"}, {u"b", u"a", u"", u"z", u"a", u"m", u"m", u"c", u""}},
        {"after everything", {u"a", u"b"}, {u"x", u"y", u"z"}},
        {"before everything", {u"x", u"y"}, {u"", u"a", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUsageTable expected, actual;
        for (const auto& key : c.before) {
            expected.Add(key, 7);
            actual.Add(key, 7);
        }
        // The comparison below runs while the appender is still alive, so each of the appender's
        // Adds must already show in the table.
        CUsageTable::SortedAppender appender(actual);
        std::int64_t seconds = 1;
        for (const auto& key : c.added) {
            expected.Add(key, seconds);
            appender.Add(key, seconds);
            ++seconds;
        }
        EXPECT_EQ(actual.entries(), expected.entries());
    }
}

}  // namespace
}  // namespace vesmar
