#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "tests/storage/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

// The single-instance folder is the session's runtime folder only when it is the user's own.
TEST(LinuxSystemTest, SingleInstanceFolderIsAFolderOfTheUsersOwn) {
    testing::TempFolder temp;
    const std::string open = temp.path() + "/open";
    const std::string closed = temp.path() + "/closed";
    const std::string link = temp.path() + "/link";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(closed.c_str(), link.c_str()), 0);
    const std::string missing = temp.path() + "/missing";

    const struct {
        std::string runtime;
        bool usable;
    } cases[] = {{closed, true}, {missing, true}, {open, false}, {link, false}};
    for (const auto& c : cases) {
        const testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
        const Result<InstanceFolder> folder = ThisSystem().SingleInstanceFolder();
        ASSERT_EQ(folder.ok(), c.usable) << c.runtime;
        if (folder) {
            EXPECT_EQ(ToUtf8(folder.value().path), c.runtime);
            struct stat info {};
            ASSERT_EQ(::lstat(c.runtime.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.runtime;
        } else {
            EXPECT_NE(folder.error().message.find(c.runtime), std::string::npos)
                << folder.error().message;
        }
    }
}

TEST(LinuxSystemTest, OneSystemForTheProcess) {
    EXPECT_EQ(&ThisSystem(), &ThisSystem());
    EXPECT_GT(ThisSystem().Clock().Now(), 0);
}

}  // namespace
}  // namespace vesmar
