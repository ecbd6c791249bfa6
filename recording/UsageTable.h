// Seconds of foreground time per key (a window caption or an executable name) for one day or
// one report period. Keys order by UTF-16 code unit, case-sensitive, the empty key first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vesmar {

// The tag every table carries and every daily log file starts with.
inline constexpr std::u16string_view kUsageTableTag = u"Vesmar";

// Orders keys by UTF-16 code unit as unsigned numbers, a key before every longer key that begins
// with it: the order of std::u16string's own comparison. Skipping the common prefix eight bytes
// at a time matters because captions of one program often share long beginnings, and a month
// view compares keys a few million times. Transparent, so look-ups take a string_view.
// That order as -1, 0 or 1, for a merge that needs one comparison per step, not two.
int CompareKeys(std::u16string_view a, std::u16string_view b) noexcept;

struct KeyLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
};

class CUsageTable {
  public:
    using Entries = std::map<std::u16string, std::int64_t, KeyLess>;

    CUsageTable() = default;
    CUsageTable(const CUsageTable&) = delete;
    CUsageTable& operator=(const CUsageTable&) = delete;

    // Credits seconds to key, creating the entry when it is new. Sums wrap around in 64 bits.
    void Add(std::u16string_view key, std::int64_t seconds);

    // Sum of all values, with the same wrap-around; 0 for an empty table.
    std::int64_t Total() const;

    void Clear() { m_entries.clear(); }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // The in-order walk: (key, seconds) pairs in ascending key order.
    const Entries& entries() const { return m_entries; }

    std::u16string_view tag() const { return m_pszTag; }

    // Credits keys that mostly arrive in ascending order, as a daily log file holds them. It
    // walks the table alongside instead of searching it from the root for every key, which
    // makes loading a file, or merging a month of them, a near-linear merge. Keys out of order
    // still land right, at the cost of a search. The table must outlive the appender, and only
    // the appender may insert into it while the appender is in use.
    class SortedAppender {
      public:
        explicit SortedAppender(CUsageTable& table)
            : m_entries(table.m_entries), m_next(m_entries.begin()) {}

        void Add(std::u16string_view key, std::int64_t seconds);

      private:
        Entries& m_entries;
        Entries::iterator m_next;  // the first entry above the key added last
    };

  private:
    std::u16string_view m_pszTag = kUsageTableTag;
    Entries m_entries;
};

// The two tables of one day or period, the Caption table first: it is created, loaded and
// saved before the other, which counts the same seconds by the program's executable name.
struct UsageTablePair {
    CUsageTable caption;  // by window caption
    CUsageTable program;  // by executable base name (the "Filename" table of the log files)
};

// Two's-complement addition without overflow checks, as the tables keep their sums.
inline std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace vesmar
