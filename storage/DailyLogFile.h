// Reading and writing one usage table as a daily log file (format: docs/file-format.md).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MessageSink.h"
#include "recording/UsageTable.h"

namespace vesmar {

// The file's bytes for a table: tag, count, then the records in key order.
std::vector<std::byte> SerializeTable(const CUsageTable& table);

enum class ParseResult { kOk, kBadHeader };

// Merges the records of content into table. A file that does not start with the table's tag
// gives kBadHeader and adds nothing; damage after the header stops the reading at the first
// record that does not fit, keeping the records before it.
ParseResult ParseTableInto(std::span<const std::byte> content, CUsageTable& table);

// Save and Load with the user-visible messages. Both objects passed in must outlive this one.
class CDailyLogFiles {
  public:
    CDailyLogFiles(IFileSystem& files, IMessageSink& messages)
        : m_files(files), m_messages(messages) {}

    // Replaces the file at path with the table; tells the user when that fails.
    void Save(const CUsageTable& table, const std::u16string& path);

    // Reads the file at path into table, after emptying it unless bAppend. A file that cannot be
    // opened is reported only when bReportErrors.
    void Load(CUsageTable& table, const std::u16string& path, bool bAppend, bool bReportErrors);

  private:
    IFileSystem& m_files;
    IMessageSink& m_messages;
};

}  // namespace vesmar
