// The folders of the lock, the socket and the KWin script against a hostile neighbour: links,
// folders open to others and folders of another user are never used; a private folder under the
// user's cache takes their place, made and checked the same way.
#include "platform/linux/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::TempFolder;

// Another user's uid for chown; only root may give a folder away.
constexpr uid_t kNobody = 65534;

// lstat, so a link reports itself; 07777 keeps the setuid, setgid and sticky bits along with the
// permissions.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// mkdir with 0700 and then chmod, so the umask cannot narrow the mode the case asks for.
std::string MakeFolder(const TempFolder& root, const std::string& name, mode_t mode) {
    const std::string path = root.Utf8Path(name);
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
}

// Only an existing folder, not a link to one, passes, and of the modes tried only 0700: 0750, 0777
// and 01777 all fail. A trailing slash still names the folder. why is filled exactly when the
// answer is no.
TEST(PrivateFolder, OnlyARealFolderOfTheUserClosedToOthersIsPrivate) {
    TempFolder root;
    const std::string owned = MakeFolder(root, "owned", 0700);
    ASSERT_EQ(::symlink(owned.c_str(), root.Utf8Path("link").c_str()), 0);
    const std::string file = root.Utf8Path("file");
    testing::WriteBytes(file, {});
    const struct {
        const char* name;
        std::string path;
        bool isPrivate;
    } cases[] = {
        {"the user's folder, 0700", owned, true},
        {"a trailing slash", owned + "/", true},
        {"open to the group", MakeFolder(root, "group", 0750), false},
        {"writable by everyone", MakeFolder(root, "world", 0777), false},
        {"sticky and writable by everyone", MakeFolder(root, "sticky", 01777), false},
        {"a link to the user's folder", root.Utf8Path("link"), false},
        {"a file", file, false},
        {"missing", root.Utf8Path("missing"), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(IsPrivateFolder(c.path, why), c.isPrivate);
        EXPECT_EQ(why.empty(), c.isPrivate) << why;
    }
    // Giving a folder to another uid needs root, so this case runs only as root.
    if (::geteuid() == 0) {
        const std::string taken = MakeFolder(root, "taken", 0700);
        ASSERT_EQ(::chown(taken.c_str(), kNobody, kNobody), 0);
        std::string why;
        EXPECT_FALSE(IsPrivateFolder(taken, why));
        EXPECT_EQ(why, taken + " belongs to another user");
    }
}

// A private runtime folder is used as given, trailing slash dropped, with no note. Any other,
// whether unset, relative, open to others or a link, gives way to a folder whose path begins with
// cache/vesmar/runtime-, with a note that begins with the reason.
TEST(PrivateFolder, RuntimeFolderThatIsNotPrivateGivesWayToOneInTheCache) {
    TempFolder root;
    const std::string cache = root.Utf8Path("cache");
    const std::string fallback = cache + "/vesmar/runtime-";
    const std::string privateRuntime = MakeFolder(root, "runtime", 0700);
    const std::string shared = MakeFolder(root, "shared", 0777);
    ASSERT_EQ(::symlink(privateRuntime.c_str(), root.Utf8Path("link").c_str()), 0);
    const struct {
        const char* name;
        std::string runtime;
        bool usedAsIs;
        std::string note;  // how the note begins
    } cases[] = {
        {"private", privateRuntime, true, ""},
        {"private, trailing slash", privateRuntime + "/", true, ""},
        {"unset", "", false, "XDG_RUNTIME_DIR is not set; using the private folder " + fallback},
        {"relative", "run", false, "XDG_RUNTIME_DIR is not an absolute path; using"},
        {"writable by everyone", shared, false,
         "XDG_RUNTIME_DIR " + shared + " is open to other users (mode 0777); using"},
        {"a link", root.Utf8Path("link"), false,
         "XDG_RUNTIME_DIR " + root.Utf8Path("link") + " is a symbolic link; using"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrivateFolder folder = ChooseRuntimeFolder(c.runtime, cache);
        ASSERT_TRUE(folder.ok()) << folder.error;
        // rfind at 0 tests a prefix; the empty prefix of the private cases always matches.
        EXPECT_EQ(folder.note.rfind(c.note, 0), 0u) << folder.note;
        if (c.usedAsIs) {
            EXPECT_EQ(folder.path, privateRuntime);
            EXPECT_EQ(folder.note, "");
            continue;
        }
        // The same folder on every start, so that the lock in it still finds the first program.
        EXPECT_EQ(folder.path.rfind(fallback, 0), 0u) << folder.path;
        EXPECT_EQ(folder.path, ChooseRuntimeFolder(c.runtime, cache).path);
        // Both the fallback and cache/vesmar above it must be 0700.
        EXPECT_EQ(ModeOf(folder.path), 0700);
        EXPECT_EQ(ModeOf(cache + "/vesmar"), 0700);
        EXPECT_TRUE(std::filesystem::is_empty(shared));  // nothing went into the shared folder
    }
}

// The user's cache/vesmar left open to all is narrowed to 0700 and used. A link in its place makes
// the call fail with no path and nothing written where the link points; with neither runtime nor
// cache the call fails with a fixed message.
TEST(PrivateFolder, CacheFolderOpenToOthersIsClosedOrRefused) {
    TempFolder root;
    const std::string cache = root.Utf8Path("cache");
    ASSERT_EQ(::mkdir(cache.c_str(), 0755), 0);
    // The user's own folder, left open by a lax umask: narrowed.
    ASSERT_EQ(::mkdir((cache + "/vesmar").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((cache + "/vesmar").c_str(), 0777), 0);
    PrivateFolder folder = ChooseRuntimeFolder("", cache);
    ASSERT_TRUE(folder.ok()) << folder.error;
    EXPECT_EQ(ModeOf(cache + "/vesmar"), 0700);

    // A link planted where the folder goes is neither followed nor replaced.
    TempFolder elsewhere;
    // The folder is moved aside so the link can take its name.
    ASSERT_EQ(::rename((cache + "/vesmar").c_str(), (root.Utf8Path("moved")).c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (cache + "/vesmar").c_str()), 0);
    folder = ChooseRuntimeFolder("", cache);
    EXPECT_FALSE(folder.ok());
    EXPECT_EQ(folder.path, "");
    EXPECT_NE(folder.error.find("no private folder could be made"), std::string::npos)
        << folder.error;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

    // No home at all: an error, never a folder at the root.
    folder = ChooseRuntimeFolder("", "");
    EXPECT_FALSE(folder.ok());
    EXPECT_EQ(folder.error,
              "XDG_RUNTIME_DIR is not set, and there is no home folder for a "
              "private one");
}

// Each call makes a new 0700 folder named from the prefix, under the runtime folder when that is
// private and under cache/vesmar otherwise; only the fallback comes with a note.
TEST(PrivateFolder, TemporaryFolderIsNewAndPrivateWhereverItGoes) {
    TempFolder root;
    const std::string cache = root.Utf8Path("cache");
    const std::string privateRuntime = MakeFolder(root, "runtime", 0700);
    const std::string shared = MakeFolder(root, "shared", 0777);
    for (const auto& [runtime, base] :
         {std::pair{privateRuntime, privateRuntime}, std::pair{shared, cache + "/vesmar"}}) {
        SCOPED_TRACE(runtime);
        const PrivateFolder first = MakeTemporaryPrivateFolder(runtime, cache, "test-");
        const PrivateFolder second = MakeTemporaryPrivateFolder(runtime, cache, "test-");
        ASSERT_TRUE(first.ok()) << first.error;
        ASSERT_TRUE(second.ok()) << second.error;
        EXPECT_NE(first.path, second.path);
        EXPECT_EQ(first.path.rfind(base + "/test-", 0), 0u) << first.path;
        EXPECT_EQ(ModeOf(first.path), 0700);
        EXPECT_EQ(first.note.empty(), runtime == privateRuntime) << first.note;
    }
    // After both rounds the shared runtime folder is still empty.
    EXPECT_TRUE(std::filesystem::is_empty(shared));
}

}  // namespace
}  // namespace vesmar
