/*
 * Checks that CDailyLogFiles saves a usage table as a 16-byte header, followed by one record per
 * key in code-unit order. The header is the six UTF-16 units of "Vesmar" and then a 32-bit record
 * count. Each record is a 32-bit length that counts the key's closing zero unit, then the key's
 * units, that zero unit and 64-bit seconds, all little-endian. Expected bytes come from LogBytes
 * or from hex, so the encoder is compared with a separate description of the format. Loads are
 * checked for merging or replacing, for which failures reach the message sink, and for keeping the
 * records before any damage; ParseRecordsInto must stop at the same place as Load.
 */
#include "storage/DailyLogFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/SystemServices.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "tests/support/SystemTexts.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::HexBytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Entries = std::map<std::u16string, std::int64_t>;
using namespace std::literals;

// Copies the table into an ordered map, so tests compare contents without depending on the table's
// own iteration order.
Entries EntriesOf(const CUsageTable& table) {
    return Entries(table.entries().begin(), table.entries().end());
}

// Adds each pair with Add; on the fresh tables used here every key is set once.
void Fill(CUsageTable& table, const Entries& entries) {
    for (const auto& [key, seconds] : entries) table.Add(key, seconds);
}

// Builds file content field by field, written out here byte by byte rather than with the
// encoder under test.
class LogBytes {
  public:
    // Each unit goes out as two little-endian bytes. Callers pass "sv" literals where a zero unit
    // must be written, because a plain literal converted to a view ends at its first zero unit.
    LogBytes& Units(std::u16string_view text) {
        for (char16_t unit : text) Push(unit, 2);
        return *this;
    }
    LogBytes& U32(std::uint32_t value) { return Push(value, 4); }
    // The cast to unsigned keeps the two's-complement bits, so -5 is written as FB followed by
    // seven FF bytes.
    LogBytes& I64(std::int64_t value) { return Push(static_cast<std::uint64_t>(value), 8); }
    // The length is key.size() + 1 because it counts the zero unit. "notepad.exe" gives 12, and
    // its record takes 4 + 24 + 8 = 36 bytes.
    LogBytes& Record(std::u16string_view key, std::int64_t seconds) {
        U32(static_cast<std::uint32_t>(key.size() + 1)).Units(key).Units(std::u16string(1, 0));
        return I64(seconds);
    }
    // Drops the last n bytes, to cut a field short.
    LogBytes& Cut(std::size_t n) {
        // n must not exceed the bytes already pushed.
        m_bytes.resize(m_bytes.size() - n);
        return *this;
    }
    const std::vector<std::byte>& bytes() const { return m_bytes; }

  private:
    // Writes the low `size` bytes of value, lowest first: U32(12) gives 0C 00 00 00.
    LogBytes& Push(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) m_bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
        return *this;
    }
    std::vector<std::byte> m_bytes;
};

// 12 tag bytes plus the 4-byte count, so Header(0) is the whole file of an empty table.
LogBytes Header(std::uint32_t count) { return LogBytes().Units(u"Vesmar").U32(count); }

class DailyLogFileTest : public ::testing::Test {
  protected:
    // Saves through the fixture's CDailyLogFiles, reads the raw bytes back with a separate helper
    // and returns the path for a later Load.
    std::u16string SaveAndRead(const CUsageTable& table, std::vector<std::byte>& bytes) {
        const std::u16string path = m_dir.Path("day.log");
        m_files.Save(table, path);
        bytes = ReadBytes(m_dir.Utf8Path("day.log"));
        return path;
    }

    // Writes bytes as a file and loads it into table, appending, without reporting open errors.
    void LoadBytes(const std::vector<std::byte>& bytes, CUsageTable& table) {
        WriteBytes(m_dir.Utf8Path("day.log"), bytes);
        m_files.Load(table, m_dir.Path("day.log"), LoadMode::kAdd, OpenFailure::kQuiet);
    }

    TempFolder m_dir;
    // The system's own files: what a save writes on one system is what it writes on any.
    IFileSystem& m_fileSystem = ThisSystem().Files();
    FakeMessageSink m_sink;
    // m_files holds m_fileSystem and m_sink by reference, so it must stay declared after them:
    // members are initialized in declaration order.
    CDailyLogFiles m_files{m_fileSystem, m_sink};
};

TEST_F(DailyLogFileTest, NotepadTableIsTheFiftyTwoByteExample) {
    CUsageTable table;
    table.Add(u"notepad.exe", 9);
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(table, bytes);

    // 12 tag + 4 count + 4 length + 24 key + 8 seconds = 52 bytes.
    EXPECT_EQ(bytes, HexBytes("56 00 65 00 73 00 6D 00 61 00 72 00"  // "Vesmar"
                              "01 00 00 00"                          // count 1
                              "0C 00 00 00"                          // length 12
                              "6E 00 6F 00 74 00 65 00 70 00 61 00"  // "notepa"
                              "64 00 2E 00 65 00 78 00 65 00 00 00"  // "d.exe", zero unit
                              "09 00 00 00 00 00 00 00"));           // 9 seconds

    CUsageTable loaded;
    // kReport is used here, so an empty sink shows the round trip raised nothing at all.
    m_files.Load(loaded, path, LoadMode::kReplace, OpenFailure::kReport);
    EXPECT_EQ(EntriesOf(loaded), (Entries{{u"notepad.exe", 9}}));
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(DailyLogFileTest, EmptyTableIsSixteenBytesAndLoadsNothing) {
    CUsageTable empty;
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(empty, bytes);
    EXPECT_EQ(bytes, Header(0).bytes());

    CUsageTable table;
    table.Add(u"kept", 3);
    // kAdd over a table that holds "kept": a file with zero records leaves the table as it was.
    m_files.Load(table, path, LoadMode::kAdd, OpenFailure::kReport);
    EXPECT_EQ(EntriesOf(table), (Entries{{u"kept", 3}}));
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(DailyLogFileTest, LargeTableIsSavedWholeAndLoadsBack) {
    CUsageTable table;
    for (int i = 0; i < 200; ++i) {
        // caption[0] is 'A' + i/26 and caption[1] is a distinct Hangul unit for each i. So all 200
        // keys differ, none merge, and non-ASCII units go through the file.
        std::u16string caption(40, u'a' + i % 26);
        caption[0] = static_cast<char16_t>(u'A' + i / 26);
        caption[1] = static_cast<char16_t>(0xAC00 + i);  // a Hangul syllable per caption
        table.Add(caption, 3 * i);
    }
    ASSERT_EQ(table.size(), 200u);
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(table, bytes);
    // Each record is 4 length bytes, 41 units with the zero unit (82 bytes) and 8 seconds bytes:
    // 94 bytes in all, and 16 + 200 * 94 = 18816.
    EXPECT_EQ(bytes.size(), 18816u);  // 16 + 200 * (14 + 2 * 40)

    CUsageTable loaded;
    m_files.Load(loaded, path, LoadMode::kReplace, OpenFailure::kReport);
    EXPECT_EQ(EntriesOf(loaded), EntriesOf(table));
}

TEST_F(DailyLogFileTest, RecordsFollowCodeUnitOrder) {
    CUsageTable table;
    table.Add(u"alpha", 1);
    table.Add(u"Zeta", 2);
    table.Add(u"", 3);
    std::vector<std::byte> bytes;
    SaveAndRead(table, bytes);
    // Order is by raw UTF-16 unit value, not by letters regardless of case: "" comes first, and
    // 'Z' (0x5A) sorts before 'a' (0x61).
    EXPECT_EQ(bytes, Header(3).Record(u"", 3).Record(u"Zeta", 2).Record(u"alpha", 1).bytes());
}

TEST_F(DailyLogFileTest, EmptyKeyTakesLengthOneAndLoadsBack) {
    CUsageTable table;
    table.Add(u"", 42);
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(table, bytes);
    // Length 1 covers only the zero unit, which is followed by 0x2A = 42 seconds.
    EXPECT_EQ(bytes, HexBytes("56 00 65 00 73 00 6D 00 61 00 72 00 01 00 00 00"
                              "01 00 00 00 00 00 2A 00 00 00 00 00 00 00"));

    CUsageTable loaded;
    m_files.Load(loaded, path, LoadMode::kReplace, OpenFailure::kReport);
    EXPECT_EQ(EntriesOf(loaded), (Entries{{u"", 42}}));
}

TEST_F(DailyLogFileTest, SecondsKeepAllSixtyFourBits) {
    CUsageTable table;
    // 2^32 + 3 would lose its high word if cut to 32 bits, and -5 checks that the sign survives.
    table.Add(u"big", (std::int64_t{1} << 32) + 3);
    table.Add(u"negative", -5);
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(table, bytes);

    CUsageTable loaded;
    m_files.Load(loaded, path, LoadMode::kReplace, OpenFailure::kReport);
    EXPECT_EQ(EntriesOf(loaded), EntriesOf(table));
}

TEST_F(DailyLogFileTest, AppendMergesIntoTheTable) {
    CUsageTable file;
    Fill(file, {{u"K", 5}, {u"only in file", 4}});
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(file, bytes);

    CUsageTable table;
    Fill(table, {{u"K", 10}, {u"only in table", 7}});
    // kAdd sums the seconds of a key found in both (K: 10 + 5 = 15) and keeps keys found in only
    // one.
    m_files.Load(table, path, LoadMode::kAdd, OpenFailure::kQuiet);
    EXPECT_EQ(EntriesOf(table), (Entries{{u"K", 15}, {u"only in file", 4}, {u"only in table", 7}}));
}

TEST_F(DailyLogFileTest, LoadWithoutAppendReplacesTheTable) {
    CUsageTable file;
    Fill(file, {{u"K", 5}, {u"only in file", 4}});
    std::vector<std::byte> bytes;
    const std::u16string path = SaveAndRead(file, bytes);

    CUsageTable table;
    Fill(table, {{u"K", 10}, {u"only in table", 7}});
    // kReplace drops the table's entries first, so "only in table" goes and K takes the file's 5.
    m_files.Load(table, path, LoadMode::kReplace, OpenFailure::kQuiet);
    EXPECT_EQ(EntriesOf(table), (Entries{{u"K", 5}, {u"only in file", 4}}));
}

TEST_F(DailyLogFileTest, FileThatCannotBeOpenedIsReportedOnlyWhenAsked) {
    struct Case {
        const char* path;  // inside the test folder
        LoadMode mode;
        OpenFailure openFailure;
        Entries expected;
        std::vector<std::u16string> messages;
    };
    const Entries before{{u"x", 3}};
    constexpr LoadMode kReplace = LoadMode::kReplace, kAdd = LoadMode::kAdd;
    constexpr OpenFailure kQuiet = OpenFailure::kQuiet, kReport = OpenFailure::kReport;
    // kReplace empties the table even when the file cannot be opened, while kAdd keeps it. Only
    // kReport sends a message: cause 2 for a missing file, cause 3 for a missing folder.
    const Case cases[] = {
        {"missing.log", kReplace, kQuiet, {}, {}},
        {"missing.log", kAdd, kQuiet, before, {}},
        {"missing.log", kAdd, kReport, before, {u"File could not be opened 2\n"}},
        {"missing.log", kReplace, kReport, {}, {u"File could not be opened 2\n"}},
        {"no folder/missing.log", kAdd, kReport, before, {u"File could not be opened 3\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.mode == kAdd ? " add" : "") +
                     (c.openFailure == kReport ? " report" : ""));
        CUsageTable table;
        Fill(table, before);
        // The sink belongs to the fixture, so each case clears it to see only its own messages.
        m_sink.messages.clear();
        m_files.Load(table, m_dir.Path(c.path), c.mode, c.openFailure);
        EXPECT_EQ(EntriesOf(table), c.expected);
        EXPECT_EQ(m_sink.messages, c.messages);
    }
}

TEST_F(DailyLogFileTest, SaveIntoMissingFolderReportsCauseThreeAndCreatesNothing) {
    CUsageTable table;
    table.Add(u"x", 3);
    m_files.Save(table, m_dir.Path("no folder/day.log"));
    EXPECT_EQ(m_sink.messages, (std::vector<std::u16string>{u"File could not be opened 3\n"}));
    // A failed open leaves no file behind in the temp folder.
    EXPECT_TRUE(m_dir.Names().empty());
}

TEST_F(DailyLogFileTest, WrongHeaderIsReportedAndAddsNothing) {
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
    };
    // Each case fails the tag check, which is exact and case-sensitive over all six units. A zero
    // unit inside the tag fails the check instead of ending the tag, and fewer than 12 bytes fails
    // too.
    const Case cases[] = {
        {"0-byte file", {}},
        {"lower-case tag", LogBytes().Units(u"vesmar").U32(1).Record(u"a", 1).bytes()},
        {"upper-case tag", LogBytes().Units(u"VESMAR").U32(1).Record(u"a", 1).bytes()},
        {"tag cut short", LogBytes().Units(u"Vesmar").Cut(1).bytes()},
        {"zero unit inside the tag", LogBytes().Units(u"Ves").U32(0).Units(u"a").bytes()},
        {"other tag", LogBytes().Units(u"Vesmaq").U32(1).Record(u"a", 1).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUsageTable table;
        table.Add(u"kept", 3);
        m_sink.messages.clear();
        LoadBytes(c.bytes, table);
        EXPECT_EQ(EntriesOf(table), (Entries{{u"kept", 3}}));
        // LoadBytes passes kQuiet, yet the header message still goes out: quiet covers only a
        // failed open.
        EXPECT_EQ(m_sink.messages, (std::vector<std::u16string>{u"Header is not correct"}));

        RecordList list;
        // The flat reader reports the same fault as kBadHeader and keeps no records.
        EXPECT_EQ(ParseRecordsInto(c.bytes, kUsageTableTag, list), ParseResult::kBadHeader);
        EXPECT_TRUE(list.records.empty());
    }
}

// Damage after a valid header stops the reading at the first record that does not fit; the
// records before it stay, nothing is reported, and nothing past the content is read (the
// sanitizer builds check that).
TEST_F(DailyLogFileTest, DamagedContentKeepsTheRecordsBeforeTheDamage) {
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        Entries expected;
    };
    const Entries first{{u"first", 1}};
    // A 12-byte file, or one whose count is cut short, passes as empty. The count bounds the
    // reading, so records and bytes past it are ignored, and a count above the records present
    // reads what is there. A length running past the end, a length of 0 or a key field without a
    // zero unit stops the reading, so "after" is lost. Records may come unsorted, and a repeated
    // key is summed (b: 1 + 4 = 5).
    const Case cases[] = {
        {"12-byte file: the tag alone", LogBytes().Units(u"Vesmar").bytes(), {}},
        {"count cut short", Header(1).Cut(2).bytes(), {}},
        {"extra bytes after the last record",
         Header(1).Record(u"first", 1).Record(u"extra", 2).U32(7).bytes(), first},
        {"length cut short", Header(2).Record(u"first", 1).U32(5).Cut(2).bytes(), first},
        {"key running past the end",
         Header(2).Record(u"first", 1).U32(40).Units(u"short\0"sv).I64(2).bytes(), first},
        {"length near 2^32", Header(2).Record(u"first", 1).U32(0xFFFFFFFF).I64(2).bytes(), first},
        {"seconds cut short", Header(2).Record(u"first", 1).Record(u"second", 2).Cut(1).bytes(),
         first},
        {"count larger than the records",
         Header(5).Record(u"first", 1).Record(u"second", 2).bytes(),
         {{u"first", 1}, {u"second", 2}}},
        {"count 2^32-1", Header(0xFFFFFFFF).Record(u"first", 1).bytes(), first},
        {"key field without a zero unit",
         Header(3).Record(u"first", 1).U32(3).Units(u"abc").I64(2).Record(u"after", 3).bytes(),
         first},
        {"length 0", Header(3).Record(u"first", 1).U32(0).I64(2).Record(u"after", 3).bytes(),
         first},
        // The key ends at its first zero unit, never later, and the length still frames the
        // record, so the reading goes on after it.
        {"zero unit inside the key field",
         Header(3)
             .Record(u"first", 1)
             .U32(6)
             .Units(u"ab\0cd\0"sv)
             .I64(2)
             .Record(u"after", 3)
             .bytes(),
         {{u"first", 1}, {u"ab", 2}, {u"after", 3}}},
        {"records out of order, a key twice",
         Header(3).Record(u"b", 1).Record(u"a", 2).Record(u"b", 4).bytes(),
         {{u"a", 2}, {u"b", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUsageTable table;
        m_sink.messages.clear();
        LoadBytes(c.bytes, table);
        EXPECT_EQ(EntriesOf(table), c.expected);
        EXPECT_TRUE(m_sink.messages.empty());

        // The flat reader of the period views stops at the same place.
        RecordList list;
        // The entry put here must be gone afterwards, which shows the list is replaced and not
        // appended to.
        list.records.push_back({});  // replaced, not appended to
        // Damage after a valid header is no error for the flat reader: kOk, holding the records
        // read before the damage.
        EXPECT_EQ(ParseRecordsInto(c.bytes, kUsageTableTag, list), ParseResult::kOk);
        CUsageTable fromList;
        for (const RecordList::Record& record : list.records)
            fromList.Add(list.Key(record), record.seconds);
        EXPECT_EQ(EntriesOf(fromList), c.expected);
    }
}

// Failures after the open come from the file layer; an in-memory file system stands in for the
// failures that are hard to cause on a real disk.
// A file larger than any day can make is refused unread with the message of a failed read, even
// where a missing file would pass in silence; what the table holds stays, and recording goes on:
// the next save replaces the file.
TEST_F(DailyLogFileTest, FileLargerThanAnyDayIsRefusedUnread) {
    const std::string file = m_dir.Utf8Path("day.log");
    WriteBytes(file, {});
    // Sparse: 6 GiB that take no disk.
    std::filesystem::resize_file(std::filesystem::path(m_dir.Path("day.log")), 6ll << 30);
    const std::u16string expected =
        u"Could not read " + m_dir.Path("day.log") + u": " + testing::FileTooLargeText();

    CUsageTable table;
    table.Add(u"kept", 3);
    // kQuiet does not silence this: a file over the limit is reported as a failed read.
    m_files.Load(table, m_dir.Path("day.log"), LoadMode::kAdd, OpenFailure::kQuiet);
    RecordList list;
    // LoadRecords refuses the same file with the same message.
    m_files.LoadRecords(list, m_dir.Path("day.log"), u"Vesmar", OpenFailure::kQuiet);
    EXPECT_EQ(m_sink.messages, (std::vector<std::u16string>{expected, expected}));
    EXPECT_EQ(EntriesOf(table), (Entries{{u"kept", 3}}));
    EXPECT_TRUE(list.records.empty());

    // The table now holds kept 6, so rereading 6 shows Save replaced the oversize file with the
    // table.
    table.Add(u"kept", 3);
    m_files.Save(table, m_dir.Path("day.log"));
    CUsageTable reread;
    m_files.Load(reread, m_dir.Path("day.log"), LoadMode::kReplace, OpenFailure::kReport);
    EXPECT_EQ(EntriesOf(reread), (Entries{{u"kept", 6}}));
    // The save and the reread add no messages to the two already there.
    EXPECT_EQ(m_sink.messages.size(), 2u);
}

// The limit is on the file's size: a file of exactly the limit is read.
TEST(DailyLogFileMessages, LimitIsTheLargestSizeRead) {
    const std::u16string path = u"/logs/10_01_05_Caption.log";
    FakeFileSystem fileSystem;
    fileSystem.files[path] = Header(1).Record(u"a", 9).bytes();
    // Header(1) with "a" is 16 + 4 + 4 + 8 = 32 bytes. A limit equal to that loads the file; one
    // below refuses it with one message and leaves the kReplace table empty.
    const std::size_t size = fileSystem.files[path].size();
    for (const std::size_t limit : {size, size - 1}) {
        SCOPED_TRACE(limit);
        FakeMessageSink sink;
        CDailyLogFiles files(fileSystem, sink, limit);
        CUsageTable table;
        files.Load(table, path, LoadMode::kReplace, OpenFailure::kQuiet);
        EXPECT_EQ(EntriesOf(table), limit == size ? (Entries{{u"a", 9}}) : Entries{});
        EXPECT_EQ(sink.messages.size(), limit == size ? 0u : 1u);
    }
    // The largest file a day can make is well within the limit.
    EXPECT_LT(16 + 30000 * logformat::RecordBytes(511), logformat::kMaxDailyFileBytes / 2);
}

TEST(DailyLogFileMessages, FailuresAfterTheOpenAreNeverSilent) {
    struct Case {
        const char* name;
        bool save;  // else load
        FileResult failure;
        std::u16string message;
    };
    // Each failure gives exactly one message. An I/O failure names the operation and the path,
    // then adds the file system's text; a memory failure gives only its text. An open refused on a
    // save uses the "could not be opened" form with cause 11.
    const Case cases[] = {
        {"write fails",
         true,
         {FileResult::Stage::kIO, FileCause::kDiskFull, u"No space left on device"},
         u"Could not write /logs/10_01_05_Caption.log: No space left on device"},
        {"read fails",
         false,
         {FileResult::Stage::kIO, FileCause::kHardIO, u"Input/output error"},
         u"Could not read /logs/10_01_05_Caption.log: Input/output error"},
        {"no memory for the content",
         false,
         {FileResult::Stage::kMemory, {}, {}},
         u"Cannot allocate memory"},
        {"save refused by a lock",
         true,
         {FileResult::Stage::kOpen, FileCause::kSharingViolation, {}},
         u"File could not be opened 11\n"},
    };
    const std::u16string path = u"/logs/10_01_05_Caption.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fileSystem;
        fileSystem.files[path] = Header(0).bytes();
        FakeMessageSink sink;
        CDailyLogFiles files(fileSystem, sink);
        CUsageTable table;
        table.Add(u"kept", 3);
        fileSystem.nextFailure = c.failure;
        if (c.save)
            files.Save(table, path);
        else
            files.Load(table, path, LoadMode::kAdd, OpenFailure::kQuiet);
        EXPECT_EQ(sink.messages, (std::vector<std::u16string>{c.message}));
        EXPECT_EQ(EntriesOf(table), (Entries{{u"kept", 3}}));
        // The fake file still holds Header(0): a failed save keeps the old content, and a failed
        // load writes nothing.
        EXPECT_EQ(fileSystem.files[path], Header(0).bytes());
    }
}

// A message box runs a nested event loop: while it is open the table must not hold half a file.
TEST(DailyLogFileMessages, HeaderMessageComesBeforeAnyRecordEnters) {
    FakeFileSystem fileSystem;
    fileSystem.files[u"day.log"] = LogBytes().Units(u"vesmar").U32(1).Record(u"a", 1).bytes();
    FakeMessageSink sink;
    CUsageTable table;
    // 99 cannot be the size here, so the check also fails if the message is never shown.
    std::size_t sizeWhileShown = 99;
    // The callback stands in for the nested event loop and records the table's size at the moment
    // the message is shown.
    sink.onShow = [&](std::u16string_view) { sizeWhileShown = table.size(); };
    CDailyLogFiles(fileSystem, sink)
        .Load(table, u"day.log", LoadMode::kReplace, OpenFailure::kReport);
    // With kReplace, the table is empty while the bad-header message is on screen.
    EXPECT_EQ(sizeWhileShown, 0u);
}

}  // namespace
}  // namespace vesmar
