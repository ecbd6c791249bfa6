/*
 * Implements the key order and the two ways of crediting a table. CompareKeys gives a three-way
 * order and KeyLess wraps it for the map. CUsageTable::Add finds each key by a lower_bound search
 * from the root. SortedAppender instead keeps a position that moves forward, so keys arriving in
 * ascending order are found by a few steps rather than a fresh search. Every sum goes through
 * WrappingAdd, so overflow wraps around in 64 bits and never traps.
 */
#include "recording/UsageTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vesmar {

int CompareKeys(std::u16string_view a, std::u16string_view b) noexcept {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(char16_t);
    // Four code units are compared per pass, using memcpy because the data may not be aligned. A
    // differing word only stops the pass: the unit loop below finds the unit that differs and
    // orders it, since the order of the raw 64-bit words would depend on byte order.
    for (; i + kUnitsPerWord <= common; i += kUnitsPerWord) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) break;
    }
    for (; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    // The common prefix is equal, so the shorter key comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool KeyLess::operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    return CompareKeys(a, b) < 0;
}

void CUsageTable::Add(std::u16string_view key, std::int64_t seconds) {
    auto it = m_entries.lower_bound(key);
    if (it != m_entries.end() && it->first == key) {
        it->second = WrappingAdd(it->second, seconds);
    } else {
        m_entries.emplace_hint(it, std::u16string(key), seconds);
    }
}

void CUsageTable::SortedAppender::Add(std::u16string_view key, std::int64_t seconds) {
    // Past this many steps a jump from the root is cheaper than walking on.
    constexpr int kMaxWalk = 8;
    const KeyLess less;
    // If the key is not above the entry before m_next, walking forward can never reach it, so the
    // walk is skipped and the key is found by a search.
    const bool inOrder = m_next == m_entries.begin() || less(std::prev(m_next)->first, key);
    int steps = 0;
    while (inOrder && m_next != m_entries.end() && less(m_next->first, key) && steps < kMaxWalk) {
        ++m_next;
        ++steps;
    }
    // The key is still ahead after eight steps, for example ten entries on, so a lower_bound
    // search is cheaper than walking further.
    if (!inOrder || (m_next != m_entries.end() && less(m_next->first, key))) {
        m_next = m_entries.lower_bound(key);
    }
    if (m_next != m_entries.end() && m_next->first == key) {
        m_next->second = WrappingAdd(m_next->second, seconds);
        // Stepping past the matched entry keeps m_next as the first entry above the last key.
        ++m_next;
    } else {
        // m_next is the key's lower bound here, so it is the right hint, and the entry after the
        // new one becomes the next position.
        m_next = std::next(m_entries.emplace_hint(m_next, std::u16string(key), seconds));
    }
}

std::int64_t CUsageTable::Total() const {
    std::int64_t total = 0;
    for (const auto& [key, seconds] : m_entries) total = WrappingAdd(total, seconds);
    return total;
}

}  // namespace vesmar
