// The Windows file system on a real folder: whole-file reads and replacements, files another
// program holds or that are read-only, the cause numbers of failed opens, leftover temporaries,
// appends, and names in any script.
#include "platform/windows/WindowsFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/windows/WideText.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Widens each char to one byte, so test content compares as plain bytes; an empty view gives an
// empty vector, which the replacement test writes as an empty file.
std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

// Holds a file open as another program would: without sharing, or sharing reads only.
UniqueHandle Hold(const std::u16string& path, DWORD share = 0) {
    // GENERIC_READ with the given share mode: share 0 lets no other opener in, FILE_SHARE_READ
    // lets in only openers that read, so any writer meets a sharing violation either way.
    return UniqueHandle(::CreateFileW(ToWide(path).c_str(), GENERIC_READ, share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Each test gets its own temporary folder, and compares m_dir.Names() with an exact list to prove
// that no temporary or stray file was left.
class WindowsFileSystemTest : public ::testing::Test {
  protected:
    TempFolder m_dir;
    WindowsFileSystem m_files;
};

TEST_F(WindowsFileSystemTest, ReplaceThenReadGivesTheSameBytesAndLeavesNoTemporary) {
    const std::u16string path = m_dir.Path("24_01_05_Caption.log");
    // The contents go short, empty, then longer, so the same file must shrink to zero bytes and
    // then grow; a tail of "first" left behind would show in the read after the empty write.
    for (const std::string_view content : {"first", "", "second, longer than the first"}) {
        SCOPED_TRACE(std::string(content));
        ASSERT_TRUE(m_files.ReplaceWholeFile(path, Bytes(content)).ok());
        std::vector<std::byte> read;
        ASSERT_TRUE(m_files.ReadWholeFile(path, read, 1024).ok());
        EXPECT_EQ(read, Bytes(content));
        // Checked after every replacement: the folder holds only the target name, so whatever the
        // replacement wrote beside it is gone by the time the call returns.
        EXPECT_EQ(m_dir.Names(), std::vector<std::string>{"24_01_05_Caption.log"});
    }
}

TEST_F(WindowsFileSystemTest, NamesInAnyScriptWork) {
    // Hangul, Latin letters with diacritics and a space in one folder name, so the path has to
    // reach the system intact as UTF-16.
    const std::string folder = "기록 Žurnál";
    m_files.CreateFolder(m_dir.Path(folder));
    const std::u16string path = m_dir.Path(folder + "/日志.log");
    ASSERT_TRUE(m_files.ReplaceWholeFile(path, Bytes("x")).ok());
    // Read back through the helper's UTF-8 path rather than through m_files, so the check does not
    // rest on the code under test reading its own names.
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path(folder + "/日志.log")), Bytes("x"));
    // Forward and back slashes name the same file.
    std::u16string backslashed = path;
    // Turns every '/' into '\\' and leaves every other unit as it is.
    for (char16_t& c : backslashed) c = c == u'/' ? u'\\' : c;
    std::vector<std::byte> read;
    EXPECT_TRUE(m_files.ReadWholeFile(backslashed, read, 16).ok());
    EXPECT_EQ(read, Bytes("x"));
}

TEST_F(WindowsFileSystemTest, FailedOpensCarryTheirCauseNumbers) {
    struct Case {
        const char* name;
        std::u16string path;
        FileCause cause;
    };
    // This folder exists only so that the "a folder" case opens a folder as a file.
    m_files.CreateFolder(m_dir.Path("folder"));
    const Case cases[] = {
        {"missing file", m_dir.Path("missing.log"), FileCause::kFileNotFound},
        {"missing folder", m_dir.Path("no folder/missing.log"), FileCause::kBadPath},
        {"a folder", m_dir.Path("folder"), FileCause::kAccessDenied},
        {"empty path", u"", FileCause::kBadPath},
        {"zero unit", m_dir.Path("a") + u'\0' + u"b", FileCause::kBadPath},
        {"invalid name", m_dir.Path("a<b>.log"), FileCause::kBadPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty, so the empty check below proves that a failed read clears the output
        // instead of leaving what the caller passed in.
        std::vector<std::byte> content = Bytes("old");
        const FileResult read = m_files.ReadWholeFile(c.path, content, 1024);
        EXPECT_EQ(read.stage, FileResult::Stage::kOpen);
        EXPECT_EQ(read.cause, c.cause);
        EXPECT_TRUE(content.empty());
    }
    // A replacement into a missing folder creates nothing.
    const FileResult write = m_files.ReplaceWholeFile(m_dir.Path("no folder/x.log"), Bytes("x"));
    // A write into a missing folder fails at the open with the same cause as a read does.
    EXPECT_EQ(write.stage, FileResult::Stage::kOpen);
    EXPECT_EQ(write.cause, FileCause::kBadPath);
    // Only the folder made above remains, so neither the failed reads nor the failed write created
    // a file or a temporary.
    EXPECT_EQ(m_dir.Names(), std::vector<std::string>{"folder"});
}

TEST_F(WindowsFileSystemTest, FileAnotherProgramHoldsIsASharingViolationAndStaysWhole) {
    const std::u16string path = m_dir.Path("held.log");
    WriteBytes(m_dir.Utf8Path("held.log"), Bytes("old"));
    // Even with the holder sharing reads, the read is expected to fail with a sharing violation,
    // so the test pins that ReadWholeFile's open conflicts with a holder of either kind.
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(share);
        const UniqueHandle held = Hold(path, share);
        ASSERT_TRUE(held);
        std::vector<std::byte> read;
        const FileResult readResult = m_files.ReadWholeFile(path, read, 1024);
        EXPECT_EQ(readResult.stage, FileResult::Stage::kOpen);
        EXPECT_EQ(readResult.cause, FileCause::kSharingViolation);
        const FileResult writeResult = m_files.ReplaceWholeFile(path, Bytes("new"));
        EXPECT_EQ(writeResult.stage, FileResult::Stage::kOpen);
        EXPECT_EQ(writeResult.cause, FileCause::kSharingViolation);
        const FileResult appendResult = m_files.AppendToFile(path, Bytes("more"));
        EXPECT_EQ(appendResult.cause, FileCause::kSharingViolation);
    }
    // After both rounds the file still holds "old" and no temporary was left, so the failed
    // replacement and append changed nothing.
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path("held.log")), Bytes("old"));
    EXPECT_EQ(m_dir.Names(), std::vector<std::string>{"held.log"});
}

// As root, wine would let this through (scripts/wine-run.sh runs the tests as another user).
TEST_F(WindowsFileSystemTest, ReadOnlyFileIsRefusedAndKept) {
    const std::u16string path = m_dir.Path("locked.log");
    WriteBytes(m_dir.Utf8Path("locked.log"), Bytes("old"));
    // The attribute is cleared again at the end, since Windows will not delete a read-only file
    // and the folder could not be emptied.
    ASSERT_TRUE(::SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    const FileResult result = m_files.ReplaceWholeFile(path, Bytes("new"));
    EXPECT_EQ(result.stage, FileResult::Stage::kOpen);
    EXPECT_EQ(result.cause, FileCause::kAccessDenied);
    std::vector<std::byte> read;
    // Read-only refuses only writing: the read still succeeds and gives the untouched content.
    EXPECT_TRUE(m_files.ReadWholeFile(path, read, 1024).ok());
    EXPECT_EQ(read, Bytes("old"));
    EXPECT_EQ(m_dir.Names(), std::vector<std::string>{"locked.log"});
    ::SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileSystemTest, FileLargerThanTheLimitIsRefusedUnread) {
    WriteBytes(m_dir.Utf8Path("big.log"), Bytes("0123456789"));
    std::vector<std::byte> read;
    // The limit counts as allowed when the size equals it: 10 bytes with limit 10 passes, with
    // limit 9 fails.
    const FileResult exact = m_files.ReadWholeFile(m_dir.Path("big.log"), read, 10);
    EXPECT_TRUE(exact.ok());
    const FileResult over = m_files.ReadWholeFile(m_dir.Path("big.log"), read, 9);
    // Too large fails at the I/O stage, not at the open, with the system's own text for
    // ERROR_FILE_TOO_LARGE.
    EXPECT_EQ(over.stage, FileResult::Stage::kIO);
    EXPECT_EQ(over.reason, SystemErrorText(ERROR_FILE_TOO_LARGE));
    EXPECT_FALSE(over.reason.empty());
    // read held 10 bytes from the exact read above, so its being empty proves the refused read
    // clears it.
    EXPECT_TRUE(read.empty());
}

TEST_F(WindowsFileSystemTest, AppendCreatesAddsAndCutsATornTail) {
    const std::u16string path = m_dir.Path("24_01_05_Timeline.log");
    ASSERT_TRUE(m_files.AppendToFile(path, Bytes("one\n")).ok());
    ASSERT_TRUE(m_files.AppendToFile(path, Bytes("two\n")).ok());
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path("24_01_05_Timeline.log")), Bytes("one\ntwo\n"));
    // The fourth argument 4 cuts the 8 bytes "one\ntwo\n" back to 4 before appending, giving
    // "one\nthree\n": "two\n" was treated as a torn tail.
    ASSERT_TRUE(m_files.AppendToFile(path, Bytes("three\n"), 4).ok());
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path("24_01_05_Timeline.log")), Bytes("one\nthree\n"));
}

// Another file moved over the one appended to, or the file gone, is not appended to; a rename
// aside never replaces what is there.
TEST_F(WindowsFileSystemTest, AppendNoticesAnotherFileInPlace) {
    const std::u16string path = m_dir.Path("24_01_05_Timeline.log");
    FileMark mark;
    // The last argument receives the mark after the append; the fourth passes the previous one, so
    // the next append is checked against it and the mark moves from 4 to 8 bytes.
    ASSERT_TRUE(m_files.AppendToFile(path, Bytes("one\n"), {}, {}, &mark).ok());
    EXPECT_EQ(mark.size, 4u);
    ASSERT_TRUE(m_files.AppendToFile(path, Bytes("two\n"), {}, mark, &mark).ok());
    EXPECT_EQ(mark.size, 8u);

    const std::u16string other = m_dir.Path("other");
    ASSERT_TRUE(m_files.ReplaceWholeFile(other, Bytes("foreign\n")).ok());
    // Renaming onto an existing name fails and leaves the target's bytes as they were.
    EXPECT_FALSE(m_files.RenameWithoutReplacing(other, path).ok());
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path("24_01_05_Timeline.log")), Bytes("one\ntwo\n"));
    // "foreign\n" is 8 bytes, equal to mark.size, so the size alone cannot tell the files apart;
    // the append is still refused with kInvalidFile.
    ASSERT_TRUE(m_files.ReplaceWholeFile(path, Bytes("foreign\n")).ok());  // same size, new file
    EXPECT_EQ(m_files.AppendToFile(path, Bytes("three\n"), {}, mark).cause,
              FileCause::kInvalidFile);
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path("24_01_05_Timeline.log")), Bytes("foreign\n"));

    ASSERT_TRUE(m_files.RenameWithoutReplacing(path, m_dir.Path("aside")).ok());
    EXPECT_EQ(ReadBytes(m_dir.Utf8Path("aside")), Bytes("foreign\n"));
    // With the file moved aside, an append with the old mark fails with kFileNotFound instead of
    // creating a fresh file.
    EXPECT_EQ(m_files.AppendToFile(path, Bytes("three\n"), {}, mark).cause,
              FileCause::kFileNotFound);
}

TEST_F(WindowsFileSystemTest, LeftoverTemporariesGoUnlessASaveHoldsThem) {
    // Only this name counts as a file of the program's own; temporaries are matched against it.
    const auto isOwn = [](std::u16string_view name) { return name == u"24_01_05_Caption.log"; };
    // ".short" has five characters after the prefix while the others have six; only
    // ".24_01_05_Caption.log.aB3xY9" is expected to go.
    for (const char* name :
         {".24_01_05_Caption.log.aB3xY9", ".24_01_05_Caption.log.held00", ".other.log.aB3xY9",
          ".24_01_05_Caption.log.short", "24_01_05_Caption.log"}) {
        WriteBytes(m_dir.Utf8Path(name), Bytes("x"));
    }
    // Held with share 0, so it cannot be deleted while this handle is open, and must be kept.
    const UniqueHandle held = Hold(m_dir.Path(".24_01_05_Caption.log.held00"));
    ASSERT_TRUE(held);
    // Path("") names the folder itself; the result counts removed files, one here.
    EXPECT_EQ(m_files.RemoveLeftoverTemporaries(m_dir.Path(""), isOwn), 1);
    EXPECT_EQ(m_dir.Names(), (std::vector<std::string>{
                                 ".24_01_05_Caption.log.held00", ".24_01_05_Caption.log.short",
                                 ".other.log.aB3xY9", "24_01_05_Caption.log"}));
}

TEST(WindowsFileCauses, Win32ErrorsMapToTheCauseNumbers) {
    const std::pair<DWORD, FileCause> cases[] = {
        {ERROR_FILE_NOT_FOUND, FileCause::kFileNotFound},
        {ERROR_PATH_NOT_FOUND, FileCause::kBadPath},
        {ERROR_INVALID_NAME, FileCause::kBadPath},
        {ERROR_TOO_MANY_OPEN_FILES, FileCause::kTooManyOpenFiles},
        {ERROR_ACCESS_DENIED, FileCause::kAccessDenied},
        {ERROR_WRITE_PROTECT, FileCause::kAccessDenied},
        {ERROR_SHARING_VIOLATION, FileCause::kSharingViolation},
        {ERROR_LOCK_VIOLATION, FileCause::kLockViolation},
        {ERROR_DISK_FULL, FileCause::kDiskFull},
        {ERROR_HANDLE_DISK_FULL, FileCause::kDiskFull},
        {ERROR_CRC, FileCause::kHardIO},
        {ERROR_HANDLE_EOF, FileCause::kEndOfFile},
        {ERROR_NOT_ENOUGH_MEMORY, FileCause::kGeneric},
    };
    // Several codes share a cause: path not found and invalid name both give kBadPath, and the
    // write-protect code gives kAccessDenied.
    for (const auto& [error, cause] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(CauseFromWin32Error(error), cause);
    }
}

}  // namespace
}  // namespace vesmar
