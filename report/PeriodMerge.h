// A period's usage table as one flat array: the key-sorted records of its daily files merged in
// one after the other, each key once, in ascending key order (KeyLess) with its seconds summed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportEntry.h"
#include "storage/DailyLogFile.h"

namespace vesmar {

class CMergedTable {
  public:
    CMergedTable() = default;
    CMergedTable(const CMergedTable&) = delete;
    CMergedTable& operator=(const CMergedTable&) = delete;

    // Merges the records of one file in. A list whose keys are not strictly ascending (a file
    // the program did not write) is sorted first, in place. Sums wrap around in 64 bits, as the
    // live tables' sums do.
    void AddList(RecordList& list);

    // Key order. The keys point into this object; AddList invalidates them.
    const std::vector<ReportEntry>& entries();

    std::int64_t Total() const;

  private:
    struct Slot {
        std::size_t offset = 0;  // of the key's first unit in m_keys
        std::size_t length = 0;
        std::int64_t seconds = 0;
    };
    std::u16string_view Key(const Slot& slot) const;

    std::u16string m_keys;  // every distinct key once, in the order they were met
    std::vector<Slot> m_merged;
    std::vector<Slot> m_scratch;  // the next m_merged while a list goes in
    std::vector<ReportEntry> m_entries;
    bool m_bEntriesCurrent = true;
};

}  // namespace vesmar
