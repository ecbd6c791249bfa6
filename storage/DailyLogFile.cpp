#include "storage/DailyLogFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "storage/LittleEndian.h"
#include "storage/LogFormat.h"

namespace vesmar {
namespace {

using namespace logformat;

constexpr std::u16string_view kOpenFailedText = u"File could not be opened ";
constexpr std::u16string_view kNoMemoryText = u"Cannot allocate memory";
constexpr std::u16string_view kBadHeaderText = u"Header is not correct";

// Hands out the content front to back; callers check remaining() before taking.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::byte> content) : m_rest(content) {}

    std::size_t remaining() const { return m_rest.size(); }

    const std::byte* Take(std::size_t bytes) {
        const std::byte* taken = m_rest.data();
        m_rest = m_rest.subspan(bytes);
        return taken;
    }

  private:
    std::span<const std::byte> m_rest;
};

// Index of the first zero unit among count units, or nothing.
std::optional<std::size_t> FirstZeroUnit(const std::byte* units, std::size_t count) {
    std::size_t i = 0;
    // Four units at a time while none of them is zero (a zero 16-bit lane sets its top bit in
    // the subtraction without having had it before): keys are read by the hundred thousand.
    constexpr std::uint64_t kOnes = 0x0001000100010001u;
    constexpr std::uint64_t kTops = 0x8000800080008000u;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, units + 2 * i, sizeof four);
        if (((four - kOnes) & ~four & kTops) != 0) break;
    }
    for (; i < count; ++i) {
        if (units[2 * i] == std::byte{0} && units[2 * i + 1] == std::byte{0}) return i;
    }
    return std::nullopt;
}

// The header is the tag's units up to the first zero unit; a file too short to hold the tag
// never matches.
bool HeaderMatches(ByteReader& reader, std::u16string_view tag) {
    const std::size_t units = std::min(tag.size(), kMaxTagUnits);
    if (reader.remaining() < units * kUnitBytes) return false;
    std::array<char16_t, kHeaderAreaUnits> area{};
    le::LoadUnits(reader.Take(units * kUnitBytes), units, area.data());
    return std::u16string_view(area.data()) == tag;
}

std::u16string OpenFailureText(FileCause cause) {
    std::u16string text(kOpenFailedText);
    for (char digit : std::to_string(static_cast<int>(cause))) text += static_cast<char16_t>(digit);
    text += u'\n';
    return text;
}

std::u16string SystemFailureText(std::u16string_view verb, const std::u16string& path,
                                 const std::u16string& reason) {
    std::u16string text = u"Could not ";
    text += verb;
    text += u' ';
    text += path;
    text += u": ";
    text += reason;
    return text;
}

// Tells the user what went wrong with a file, the failed open as openFailure says. Returns
// false when nothing went wrong.
bool ReportFailure(IMessageSink& messages, const FileResult& result, std::u16string_view verb,
                   const std::u16string& path, OpenFailure openFailure) {
    switch (result.stage) {
        case FileResult::Stage::kOk:
            return false;
        case FileResult::Stage::kOpen:
            if (openFailure == OpenFailure::kReport)
                messages.ShowMessage(OpenFailureText(result.cause));
            break;
        case FileResult::Stage::kMemory:
            messages.ShowMessage(kNoMemoryText);
            break;
        case FileResult::Stage::kIO:
            messages.ShowMessage(SystemFailureText(verb, path, result.reason));
            break;
    }
    return true;
}

// Reads the file at path and hands its content to parse (which returns a ParseResult); a
// failed read (its open as openFailure says), a bad header and running out of memory become
// messages. When parse runs out of memory, the content and whatever releaseOnNoMemory frees go
// before the message is shown.
template <typename Parse, typename Release>
void ReadAndParse(IFileSystem& files, IMessageSink& messages, const std::u16string& path,
                  std::size_t maxBytes, OpenFailure openFailure, Parse&& parse,
                  Release&& releaseOnNoMemory) {
    std::vector<std::byte> content;
    const FileResult result = files.ReadWholeFile(path, content, maxBytes);
    if (ReportFailure(messages, result, u"read", path, openFailure)) return;

    ParseResult parsed;
    try {
        parsed = parse(content);
    } catch (const std::bad_alloc&) {
        content = {};
        releaseOnNoMemory();
        messages.ShowMessage(kNoMemoryText);
        return;
    }
    content = {};
    if (parsed == ParseResult::kBadHeader) messages.ShowMessage(kBadHeaderText);
}

}  // namespace

std::vector<std::byte> SerializeTable(const CUsageTable& table) {
    const std::u16string_view tag = table.tag();
    std::size_t size = tag.size() * kUnitBytes + kCountBytes;
    for (const auto& [key, seconds] : table.entries()) size += RecordBytes(key.size());

    std::vector<std::byte> content(size);
    std::byte* out = le::StoreUnits(content.data(), tag);
    out = le::Store(out, static_cast<std::uint32_t>(table.size()));
    for (const auto& [key, seconds] : table.entries()) {
        out = le::Store(out, static_cast<std::uint32_t>(key.size() + 1));
        out = le::StoreUnits(out, key);
        out = le::Store(out, char16_t{0});
        out = le::Store(out, seconds);
    }
    return content;
}

namespace {

// Walks the records of content after checking its header against tag, handing each to
// onRecord(field, units, seconds): the key's units sit at field, little-endian.
template <typename OnRecord>
ParseResult ForEachRecord(std::span<const std::byte> content, std::u16string_view tag,
                          OnRecord&& onRecord) {
    ByteReader reader(content);
    if (!HeaderMatches(reader, tag)) return ParseResult::kBadHeader;

    // A missing count reads as 0. The count only bounds the loop: every record must also fit in
    // what is left, so a lying count cannot make the reader allocate or read more.
    std::uint32_t count = 0;
    if (reader.remaining() >= kCountBytes)
        count = le::Load<std::uint32_t>(reader.Take(kCountBytes));

    for (std::uint32_t i = 0; i < count; ++i) {
        if (reader.remaining() < kLengthBytes) break;
        const std::uint64_t length = le::Load<std::uint32_t>(reader.Take(kLengthBytes));
        const std::uint64_t keyBytes = length * kUnitBytes;
        if (reader.remaining() < keyBytes + kSecondsBytes) break;  // key or seconds cut short

        // A key field without its zero unit means the lengths no longer frame the records;
        // what follows would be read out of step, so stop here.
        const std::byte* field = reader.Take(static_cast<std::size_t>(keyBytes));
        const auto keyUnits = FirstZeroUnit(field, static_cast<std::size_t>(length));
        if (!keyUnits) break;
        onRecord(field, *keyUnits, le::Load<std::int64_t>(reader.Take(kSecondsBytes)));
    }
    return ParseResult::kOk;
}

}  // namespace

ParseResult ParseTableInto(std::span<const std::byte> content, CUsageTable& table) {
    std::u16string key;  // reused, so a key costs an allocation only when the table keeps it
    CUsageTable::SortedAppender appender(table);
    return ForEachRecord(content, table.tag(),
                         [&](const std::byte* field, std::size_t units, std::int64_t seconds) {
                             key.resize(units);
                             le::LoadUnits(field, units, key.data());
                             appender.Add(key, seconds);
                         });
}

ParseResult ParseRecordsInto(std::span<const std::byte> content, std::u16string_view tag,
                             RecordList& list) {
    list.keys.clear();
    list.records.clear();
    // A record takes more bytes than its key units and at least RecordBytes(0), so these
    // reservations hold every record the file can have (the count, when it is honest, fewer):
    // the loop never reallocates.
    std::size_t records = content.size() / RecordBytes(0);
    const std::size_t countAt = std::min(tag.size(), kMaxTagUnits) * kUnitBytes;
    if (content.size() >= countAt + kCountBytes)
        records = std::min<std::size_t>(records, le::Load<std::uint32_t>(&content[countAt]));
    list.keys.reserve(content.size() / kUnitBytes);
    list.records.reserve(records);
    return ForEachRecord(content, tag,
                         [&](const std::byte* field, std::size_t units, std::int64_t seconds) {
                             const std::size_t offset = list.keys.size();
                             list.keys.resize(offset + units);
                             le::LoadUnits(field, units, list.keys.data() + offset);
                             list.records.push_back({offset, units, seconds});
                         });
}

void CDailyLogFiles::Save(const CUsageTable& table, const std::u16string& path) {
    FileResult result;
    try {
        // The whole content is built before the file is touched, so a failure here writes
        // nothing and the file receives the table in one piece.
        const std::vector<std::byte> content = SerializeTable(table);
        result = m_files.ReplaceWholeFile(path, content);
    } catch (const std::bad_alloc&) {
        result.stage = FileResult::Stage::kMemory;
    }

    ReportFailure(m_messages, result, u"write", path, OpenFailure::kReport);
}

void CDailyLogFiles::Load(CUsageTable& table, const std::u16string& path, LoadMode mode,
                          OpenFailure openFailure) {
    if (mode == LoadMode::kReplace) table.Clear();

    // A failed read is told before any record enters the table: a message box runs a nested
    // event loop in which a timer tick may use the table.
    ReadAndParse(
        m_files, m_messages, path, m_maxFileBytes, openFailure,
        [&table](std::span<const std::byte> content) { return ParseTableInto(content, table); },
        [] {});
}

void CDailyLogFiles::LoadRecords(RecordList& list, const std::u16string& path,
                                 std::u16string_view tag, OpenFailure openFailure) {
    list.keys.clear();
    list.records.clear();
    ReadAndParse(
        m_files, m_messages, path, m_maxFileBytes, openFailure,
        [&](std::span<const std::byte> content) { return ParseRecordsInto(content, tag, list); },
        [&list] { list = {}; });
}

}  // namespace vesmar
