#include "report/PeriodMerge.h"

#include <algorithm>

namespace vesmar {
namespace {

bool StrictlyAscending(const RecordList& list) {
    const KeyLess less;
    for (std::size_t i = 1; i < list.records.size(); ++i) {
        if (!less(list.Key(list.records[i - 1]), list.Key(list.records[i]))) return false;
    }
    return true;
}

// Sorts the records by key and sums the seconds of repeated keys into one record.
void SortAndCombine(RecordList& list) {
    const KeyLess less;
    std::stable_sort(list.records.begin(), list.records.end(),
                     [&](const RecordList::Record& a, const RecordList::Record& b) {
                         return less(list.Key(a), list.Key(b));
                     });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        if (kept != 0 && list.Key(list.records[kept - 1]) == list.Key(list.records[i])) {
            list.records[kept - 1].seconds =
                WrappingAdd(list.records[kept - 1].seconds, list.records[i].seconds);
        } else {
            list.records[kept++] = list.records[i];
        }
    }
    list.records.resize(kept);
}

}  // namespace

std::u16string_view CMergedTable::Key(const Slot& slot) const {
    return std::u16string_view(m_keys).substr(slot.offset, slot.length);
}

void CMergedTable::AddList(RecordList& list) {
    if (list.records.empty()) return;
    if (!StrictlyAscending(list)) SortAndCombine(list);
    m_bEntriesCurrent = false;

    // One linear merge of two sorted runs per file. The days of a period share most of their
    // keys, so the merged run stays near the size of one day's, and only keys not met before
    // are copied (once) into m_keys: no node and no allocation per key, and the buffers are
    // reused from file to file.
    m_scratch.clear();
    m_scratch.reserve(m_merged.size() + list.records.size());
    auto held = m_merged.begin();
    auto added = list.records.begin();
    const auto addKey = [&](const RecordList::Record& record) {
        const Slot slot{m_keys.size(), record.length, record.seconds};
        m_keys += list.Key(record);
        m_scratch.push_back(slot);
    };
    while (held != m_merged.end() && added != list.records.end()) {
        const int order = CompareKeys(Key(*held), list.Key(*added));
        if (order < 0) {
            m_scratch.push_back(*held++);
        } else if (order > 0) {
            addKey(*added++);
        } else {
            m_scratch.push_back(
                {held->offset, held->length, WrappingAdd(held->seconds, added->seconds)});
            ++held;
            ++added;
        }
    }
    m_scratch.insert(m_scratch.end(), held, m_merged.end());
    for (; added != list.records.end(); ++added) addKey(*added);
    std::swap(m_merged, m_scratch);
}

const std::vector<ReportEntry>& CMergedTable::entries() {
    if (!m_bEntriesCurrent) {
        m_entries.clear();
        m_entries.reserve(m_merged.size());
        for (const Slot& slot : m_merged) m_entries.push_back({Key(slot), slot.seconds});
        m_bEntriesCurrent = true;
    }
    return m_entries;
}

std::int64_t CMergedTable::Total() const {
    std::int64_t total = 0;
    for (const Slot& slot : m_merged) total = WrappingAdd(total, slot.seconds);
    return total;
}

}  // namespace vesmar
