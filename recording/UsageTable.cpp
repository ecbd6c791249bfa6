#include "recording/UsageTable.h"

namespace vesmar {

void CUsageTable::Add(std::u16string_view key, std::int64_t seconds) {
    auto it = m_entries.lower_bound(key);
    if (it != m_entries.end() && it->first == key) {
        it->second = WrappingAdd(it->second, seconds);
    } else {
        m_entries.emplace_hint(it, std::u16string(key), seconds);
    }
}

std::int64_t CUsageTable::Total() const {
    std::int64_t total = 0;
    for (const auto& [key, seconds] : m_entries) total = WrappingAdd(total, seconds);
    return total;
}

}  // namespace vesmar
