// Appends on the real file system: created owner-only, added at the end, a torn tail cut first,
// never written through a planted link, never waiting on a FIFO, and never into a file other than
// the one appended to before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/PosixFileSystem.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::HexBytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(PosixAppend, CreatesPrivatelyThenAddsAtTheEnd) {
    TempFolder folder;
    PosixFileSystem files;
    ASSERT_TRUE(files.AppendToFile(folder.Path("t.log"), HexBytes("01 02")).ok());
    ASSERT_TRUE(files.AppendToFile(folder.Path("t.log"), HexBytes("03")).ok());
    EXPECT_EQ(ReadBytes(folder.Utf8Path("t.log")), HexBytes("01 02 03"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.Utf8Path("t.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PosixAppend, CutsATornTailBeforeAppending) {
    TempFolder folder;
    PosixFileSystem files;
    WriteBytes(folder.Utf8Path("t.log"), HexBytes("01 02 03 FF FF"));
    ASSERT_TRUE(files.AppendToFile(folder.Path("t.log"), HexBytes("04"), 3).ok());
    EXPECT_EQ(ReadBytes(folder.Utf8Path("t.log")), HexBytes("01 02 03 04"));
}

TEST(PosixAppend, FailuresGiveTheirCause) {
    TempFolder folder;
    PosixFileSystem files;
    WriteBytes(folder.Utf8Path("target"), HexBytes("AA"));
    ASSERT_EQ(::symlink(folder.Utf8Path("target").c_str(), folder.Utf8Path("link").c_str()), 0);
    const FileResult linked = files.AppendToFile(folder.Path("link"), HexBytes("01"));
    EXPECT_EQ(linked.stage, FileResult::Stage::kOpen);
    EXPECT_EQ(linked.cause, FileCause::kBadPath);  // ELOOP
    EXPECT_EQ(ReadBytes(folder.Utf8Path("target")), HexBytes("AA"));

    const FileResult missing = files.AppendToFile(folder.Path("no/such/t.log"), HexBytes("01"));
    EXPECT_EQ(missing.cause, FileCause::kBadPath);
}

// A FIFO under the file's name, with or without a reader, is refused at once: the open does not
// wait for a reader, and nothing is written into the pipe.
TEST(PosixAppend, AFifoInPlaceIsRefusedWithoutWaiting) {
    TempFolder folder;
    PosixFileSystem files;
    ASSERT_EQ(::mkfifo(folder.Utf8Path("t.log").c_str(), 0600), 0);
    const FileResult alone = files.AppendToFile(folder.Path("t.log"), HexBytes("01"));
    EXPECT_EQ(alone.stage, FileResult::Stage::kOpen);
    EXPECT_EQ(alone.cause, FileCause::kAccessDenied);

    const int reader = ::open(folder.Utf8Path("t.log").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const FileResult read = files.AppendToFile(folder.Path("t.log"), HexBytes("01"));
    EXPECT_EQ(read.cause, FileCause::kAccessDenied);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing reached the pipe
    ::close(reader);
}

TEST(PosixAppend, AnotherFileInPlaceIsNotAppendedTo) {
    TempFolder folder;
    PosixFileSystem files;
    FileMark mark;
    ASSERT_TRUE(files.AppendToFile(folder.Path("t.log"), HexBytes("01"), {}, {}, &mark).ok());
    EXPECT_EQ(mark.size, 1u);
    ASSERT_TRUE(files.AppendToFile(folder.Path("t.log"), HexBytes("02"), {}, mark, &mark).ok());
    EXPECT_EQ(mark.size, 2u);

    // Grown by someone else (the same inode, rewritten in place): not as this program left it.
    WriteBytes(folder.Utf8Path("t.log"), HexBytes("01 02 03"));
    FileMark grown = mark;
    grown.size = 3;
    EXPECT_EQ(files.AppendToFile(folder.Path("t.log"), HexBytes("04"), {}, mark).cause,
              FileCause::kInvalidFile);

    // Another file moved over it, of the same size: another inode.
    WriteBytes(folder.Utf8Path("other"), HexBytes("AA BB CC"));
    ASSERT_EQ(::rename(folder.Utf8Path("other").c_str(), folder.Utf8Path("t.log").c_str()), 0);
    EXPECT_EQ(files.AppendToFile(folder.Path("t.log"), HexBytes("04"), {}, grown).cause,
              FileCause::kInvalidFile);
    EXPECT_EQ(ReadBytes(folder.Utf8Path("t.log")), HexBytes("AA BB CC"));

    // Gone: not created again behind the appender's back.
    ASSERT_EQ(::unlink(folder.Utf8Path("t.log").c_str()), 0);
    EXPECT_EQ(files.AppendToFile(folder.Path("t.log"), HexBytes("04"), {}, grown).cause,
              FileCause::kFileNotFound);
    EXPECT_NE(::access(folder.Utf8Path("t.log").c_str(), F_OK), 0);
}

TEST(PosixAppend, RenameWithoutReplacingKeepsWhatIsThere) {
    TempFolder folder;
    PosixFileSystem files;
    WriteBytes(folder.Utf8Path("a"), HexBytes("01"));
    WriteBytes(folder.Utf8Path("b"), HexBytes("02"));
    EXPECT_FALSE(files.RenameWithoutReplacing(folder.Path("a"), folder.Path("b")).ok());
    EXPECT_EQ(ReadBytes(folder.Utf8Path("b")), HexBytes("02"));
    ASSERT_TRUE(files.RenameWithoutReplacing(folder.Path("a"), folder.Path("c")).ok());
    EXPECT_EQ(ReadBytes(folder.Utf8Path("c")), HexBytes("01"));
    EXPECT_NE(::access(folder.Utf8Path("a").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace vesmar
