// Reading and writing one usage table as a daily log file (format: docs/file-format.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MessageSink.h"
#include "recording/UsageTable.h"
#include "storage/LogFormat.h"

namespace vesmar {

// The file's bytes for a table: tag, count, then the records in key order.
std::vector<std::byte> SerializeTable(const CUsageTable& table);

enum class ParseResult { kOk, kBadHeader };

// Merges the records of content into table. A file that does not start with the table's tag
// gives kBadHeader and adds nothing; damage after the header stops the reading at the first
// record that does not fit, keeping the records before it.
ParseResult ParseTableInto(std::span<const std::byte> content, CUsageTable& table);

// The records of one file in file order, their keys side by side in one buffer: what a period
// view reads before it merges, with no tree node and no allocation per key.
struct RecordList {
    struct Record {
        std::size_t offset = 0;  // of the key's first unit in keys
        std::size_t length = 0;
        std::int64_t seconds = 0;
    };
    std::u16string keys;
    std::vector<Record> records;

    std::u16string_view Key(const Record& record) const {
        return std::u16string_view(keys).substr(record.offset, record.length);
    }
};

// Replaces list with the records of content, read as ParseTableInto reads them for a table
// tagged tag (the same header check, the same stop at damage); the records stay in file order.
ParseResult ParseRecordsInto(std::span<const std::byte> content, std::u16string_view tag,
                             RecordList& list);

// What Load does with the entries a table already holds.
enum class LoadMode {
    kReplace,  // the table is emptied first: it becomes the file
    kAdd,      // the file's seconds are added to the table's
};

// Whether a file that cannot be opened is told to the user. A daily file that is not there is
// normal (a date without recording), so the readers of dates keep quiet about it.
enum class OpenFailure { kQuiet, kReport };

// Save and Load with the user-visible messages. Both objects passed in must outlive this one.
class CDailyLogFiles {
  public:
    // A file of more than maxFileBytes is refused unread, with the message of a failed read
    // ("Could not read <path>: File too large"); tests and the fuzzer lower the limit.
    CDailyLogFiles(IFileSystem& files, IMessageSink& messages,
                   std::size_t maxFileBytes = logformat::kMaxDailyFileBytes)
        : m_files(files), m_messages(messages), m_maxFileBytes(maxFileBytes) {}

    // Replaces the file at path with the table; tells the user when that fails.
    void Save(const CUsageTable& table, const std::u16string& path);

    // Reads the file at path into table. Damage, a bad header and running out of memory are
    // always told; a failed open as openFailure says.
    void Load(CUsageTable& table, const std::u16string& path, LoadMode mode,
              OpenFailure openFailure);

    // Reads the file at path into list (emptied first), with the same messages as Load; tag is
    // the table's tag the file must start with.
    void LoadRecords(RecordList& list, const std::u16string& path, std::u16string_view tag,
                     OpenFailure openFailure);

  private:
    IFileSystem& m_files;
    IMessageSink& m_messages;
    std::size_t m_maxFileBytes;
};

}  // namespace vesmar
