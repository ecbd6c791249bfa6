/*
 * Tests that the single-instance folder is one only the user can reach, and that one system object
 * serves the process. Each case points XDG_RUNTIME_DIR at a prepared folder and checks where the
 * folder lands and its mode.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "tests/storage/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

// The single-instance folder is the session's runtime folder only when it is the user's own;
// otherwise a private one under the user's cache, with a note saying why.
TEST(LinuxSystemTest, SingleInstanceFolderIsAFolderOfTheUsersOwn) {
    testing::TempFolder temp;
    const std::string open = temp.path() + "/open";
    const std::string closed = temp.path() + "/closed";
    const std::string link = temp.path() + "/link";
    const std::string cache = temp.path() + "/cache";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    // chmod sets 0755 whatever the umask, so group and others can read this folder and it must be
    // refused.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    // A link to the private folder is still refused, not followed.
    ASSERT_EQ(::symlink(closed.c_str(), link.c_str()), 0);
    const testing::ScopedEnvironment cacheHome("XDG_CACHE_HOME", cache.c_str());

    const struct {
        std::string runtime;
        bool taken;
    } cases[] = {{closed, true}, {open, false}, {link, false}};
    for (const auto& c : cases) {
        const testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
        const Result<InstanceFolder> folder = ThisSystem().SingleInstanceFolder();
        ASSERT_TRUE(folder.ok()) << c.runtime << ": " << folder.error().message;
        const std::string path = ToUtf8(folder.value().path);
        if (c.taken) {
            EXPECT_EQ(path, c.runtime);
            EXPECT_EQ(folder.value().note, "");
        } else {
            // rfind from position 0 is a prefix test: the path must lie under the cache folder.
            EXPECT_EQ(path.rfind(cache + "/", 0), 0u) << path;
            EXPECT_NE(folder.value().note, "") << c.runtime;
        }
        struct stat info {};
        // lstat, so a link at the path would fail S_ISDIR rather than pass as its target.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
    }
}

TEST(LinuxSystemTest, OneSystemForTheProcess) {
    EXPECT_EQ(&ThisSystem(), &ThisSystem());
    EXPECT_GT(ThisSystem().Clock().Now(), 0);
}

}  // namespace
}  // namespace vesmar
