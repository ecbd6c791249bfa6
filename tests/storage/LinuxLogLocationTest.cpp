// The log folder on Linux: the folders created owner-only on the real file system, and the
// executable's folder from /proc when no home is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/XdgUserFolders.h"
#include "storage/LogLocation.h"
#include "tests/storage/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

TEST(ResolveLogDir, CreatesTheMissingFoldersForTheOwnerOnly) {
    testing::TempFolder home;
    FakeUserFolders folders;
    folders.documents = home.Path("Documents");
    PosixFileSystem files;

    // A fresh account may name a documents folder that nobody has created yet.
    const std::u16string dir = ResolveLogDir(folders, files);
    EXPECT_EQ(dir, home.Path("Documents/Vesmar/Log/"));
    for (const char* folder : {"Documents", "Documents/Vesmar", "Documents/Vesmar/Log"}) {
        SCOPED_TRACE(folder);
        const auto status = std::filesystem::status(home.Utf8Path(folder));
        EXPECT_TRUE(std::filesystem::is_directory(status));
        EXPECT_EQ(status.permissions(), std::filesystem::perms::owner_all);
    }
    // A second start finds the folders in place and changes nothing.
    EXPECT_EQ(ResolveLogDir(folders, files), dir);
}

TEST(ResolveLogDir, WithoutHomeUsesLogBesideTheExecutable) {
    testing::ScopedEnvironment noHome("HOME", nullptr);
    XdgUserFolders folders;
    FakeFileSystem files;
    const std::u16string exeFolder =
        FromUtf8(std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
    EXPECT_EQ(ResolveLogDir(folders, files), exeFolder + u"Log/");
    EXPECT_EQ(files.createdFolders, (std::vector<std::u16string>{exeFolder + u"Log/"}));
}

}  // namespace
}  // namespace vesmar
