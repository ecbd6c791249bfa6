// Appends on the real file system: created owner-only, added at the end, a torn tail cut first,
// and never written through a planted link.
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

}  // namespace
}  // namespace vesmar
