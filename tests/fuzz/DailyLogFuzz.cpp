// Feeds arbitrary bytes to the daily log file reader. Besides the sanitizers' checks (no read
// past the content), whatever table the reader builds must come back unchanged through a write
// and a second read, and reading the same bytes twice must double every value. The same bytes as
// a file, loaded under a size limit the first byte picks, must give the same table when they fit
// and nothing but the message of a refused read when they do not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "storage/DailyLogFile.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Loads content as a file through the bounded reader and checks the outcome against parsed, the
// table ParseTableInto made of the same bytes.
void CheckBoundedLoad(std::span<const std::byte> content, std::size_t limit,
                      const vesmar::CUsageTable& parsed, bool badHeader) {
    using namespace vesmar;
    const std::u16string path = u"/logs/10_01_05_Caption.log";
    FakeFileSystem files;
    files.files[path].assign(content.begin(), content.end());
    FakeMessageSink messages;
    CDailyLogFiles logFiles(files, messages, limit);
    CUsageTable table;
    logFiles.Load(table, path, LoadMode::kReplace, OpenFailure::kQuiet);
    if (content.size() > limit) {
        Require(table.empty());
        Require(messages.messages ==
                std::vector<std::u16string>{u"Could not read " + path + u": File too large"});
        return;
    }
    Require(table.entries() == parsed.entries());
    Require(messages.messages.size() == (badHeader ? 1u : 0u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesmar;
    const std::span<const std::byte> content(reinterpret_cast<const std::byte*>(data), size);

    CUsageTable table;
    const bool badHeader = ParseTableInto(content, table) == ParseResult::kBadHeader;
    // A limit around the size: below it, at it, or beyond it.
    const std::size_t limit = size == 0 ? 0 : size - 1 + data[0] % 3;
    CheckBoundedLoad(content, limit, table, badHeader);
    if (badHeader) {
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
