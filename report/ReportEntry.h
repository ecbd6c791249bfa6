// One row of a report: a key (a window caption or a program name) and its seconds. Every form
// of the report, and the merge that builds a period's table, deals in these.
#pragma once

#include <cstdint>
#include <string_view>

namespace vesmar {

// The key points into whatever holds the table it came from, which must outlive it.
struct ReportEntry {
    std::u16string_view m_strKey;
    std::int64_t m_nSeconds = 0;
};

}  // namespace vesmar
