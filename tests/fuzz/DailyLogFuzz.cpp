// Feeds arbitrary bytes to the daily log file reader. Besides the sanitizers' checks (no read
// past the content), whatever table the reader builds must come back unchanged through a write
// and a second read, and reading the same bytes twice must double every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "storage/DailyLogFile.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesmar;
    const std::span<const std::byte> content(reinterpret_cast<const std::byte*>(data), size);

    CUsageTable table;
    if (ParseTableInto(content, table) == ParseResult::kBadHeader) {
        Require(table.empty());
        return 0;
    }
    // Header and count take 16 bytes, every record at least 14 more.
    Require(table.size() <= (size < 16 ? 0 : (size - 16) / 14));

    const std::vector<std::byte> written = SerializeTable(table);
    CUsageTable reread;
    Require(ParseTableInto(written, reread) == ParseResult::kOk);
    Require(reread.entries() == table.entries());
    Require(SerializeTable(reread) == written);

    Require(ParseTableInto(content, table) == ParseResult::kOk);
    Require(table.size() == reread.size());
    for (const auto& [key, seconds] : reread.entries())
        Require(table.entries().at(key) == WrappingAdd(seconds, seconds));
    return 0;
}
