// Writing the user's files where someone may have planted a link: the link is replaced, never
// written through; a folder any user may write into is refused; the KWin script's file is new,
// private and named at random.
#include "platform/linux/NoFollowWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::TempFolder;

std::string Text(const std::string& path) {
    const std::vector<std::byte> bytes = testing::ReadBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteText(const std::string& path, std::string_view text) {
    testing::WriteBytes(path, std::as_bytes(std::span(text.data(), text.size())));
}

// lstat reports the entry itself, not what a link points to, so a link the write went through
// would still show as a link here.
struct stat Lstat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The entry is a link into another folder. Writing must leave the link's target as it was and put
// a regular file with the asked mode, 0644, in the link's place.
TEST(ReplaceFileNoFollow, ReplacesAPlantedLinkAndLeavesItsTargetAlone) {
    TempFolder folder;
    TempFolder victimFolder;
    const std::string victim = victimFolder.Utf8Path("bashrc");
    WriteText(victim, "the user's own\n");
    const std::string entry = folder.Utf8Path("vesmar.desktop");
    ASSERT_EQ(::symlink(victim.c_str(), entry.c_str()), 0);

    std::string error;
    ASSERT_TRUE(ReplaceFileNoFollow(entry, "[Desktop Entry]\n", 0644, error)) << error;
    EXPECT_EQ(Text(victim), "the user's own\n");
    const struct stat written = Lstat(entry);
    EXPECT_TRUE(S_ISREG(written.st_mode));
    EXPECT_EQ(written.st_mode & 07777, 0644u);
    EXPECT_EQ(Text(entry), "[Desktop Entry]\n");
    // Replacing the file again leaves nothing else behind.
    ASSERT_TRUE(ReplaceFileNoFollow(entry, "second\n", 0600, error)) << error;
    EXPECT_EQ(Text(entry), "second\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"vesmar.desktop"});
}

// A group-writable folder is allowed and so is a sticky one writable by all; only 0777 without the
// sticky bit is refused, with an error naming both the file and the folder and nothing created.
TEST(ReplaceFileNoFollow, RefusesAFolderEveryUserMayWriteInto) {
    TempFolder root;
    const struct {
        const char* name;
        mode_t mode;
        bool written;
    } cases[] = {
        {"private", 0700, true},
        {"group-writable, as a user-private-group umask leaves it", 0775, true},
        {"writable by everyone", 0777, false},
        {"writable by everyone but sticky", 01777, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root.Utf8Path(std::to_string(c.mode));
        // mkdir and then chmod, because the umask could clear bits from the mode given to mkdir.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        std::string error;
        EXPECT_EQ(ReplaceFileNoFollow(folder + "/file", "x", 0600, error), c.written);
        if (!c.written) {
            EXPECT_EQ(error, folder + "/file: " + folder + " is writable by every user");
            EXPECT_TRUE(std::filesystem::is_empty(folder));
        }
    }
}

// The error names the missing folder, not the file, followed by the system's message.
TEST(ReplaceFileNoFollow, ReportsAMissingFolder) {
    TempFolder root;
    std::string error;
    EXPECT_FALSE(ReplaceFileNoFollow(root.Utf8Path("missing/file"), "x", 0600, error));
    EXPECT_EQ(error, root.Utf8Path("missing") + ": No such file or directory");
}

// Three calls must give three distinct names made of the prefix, 16 more characters and the
// suffix, 12 + 16 + 3 = 31 characters, each file mode 0600 with the given contents. In a missing
// folder the call fails and leaves path empty.
TEST(CreateExclusiveFile, MakesANewPrivateFileUnderARandomName) {
    TempFolder folder;
    std::set<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        std::string path;
        std::string error;
        ASSERT_TRUE(
            CreateExclusiveFile(folder.path(), "vesmar-kwin-", ".js", "script", path, error))
            << error;
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(path, folder.Utf8Path(name));
        EXPECT_EQ(name.size(), std::string("vesmar-kwin-").size() + 16 + 3) << name;
        EXPECT_TRUE(name.starts_with("vesmar-kwin-") && name.ends_with(".js")) << name;
        EXPECT_EQ(Lstat(path).st_mode & 07777, 0600u);
        EXPECT_EQ(Text(path), "script");
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 3u);

    std::string path;
    std::string error;
    EXPECT_FALSE(CreateExclusiveFile(folder.Utf8Path("missing"), "a", ".js", "", path, error));
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace vesmar
