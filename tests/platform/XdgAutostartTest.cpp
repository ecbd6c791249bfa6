#include "platform/linux/XdgAutostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/storage/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::TempFolder;

std::string ReadText(const std::string& path) {
    const std::vector<std::byte> bytes = testing::ReadBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(XdgAutostartTest, QuotesTheProgramForTheExecKey) {
    EXPECT_EQ(XdgAutostart::QuoteExecArgument("/usr/bin/vesmar"), "\"/usr/bin/vesmar\"");
    // Quoting escapes ", `, $ and \; then the string escape doubles every backslash, and a
    // percent sign is written twice.
    EXPECT_EQ(XdgAutostart::QuoteExecArgument("/opt/my \"v\" $x `y` 100%/vesmar"),
              "\"/opt/my \\\\\"v\\\\\" \\\\$x \\\\`y\\\\` 100%%/vesmar\"");
    EXPECT_EQ(XdgAutostart::QuoteExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
}

TEST(XdgAutostartTest, EntryLivesInTheConfigFolder) {
    const testing::ScopedEnvironment home("HOME", "/home/someone/");
    const struct {
        const char* config;
        const char* expected;
    } cases[] = {
        {"/cfg", "/cfg/autostart/vesmar.desktop"},
        {nullptr, "/home/someone/.config/autostart/vesmar.desktop"},
        {"", "/home/someone/.config/autostart/vesmar.desktop"},
        {"relative/cfg", "/home/someone/.config/autostart/vesmar.desktop"},
    };
    for (const auto& c : cases) {
        const testing::ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(XdgAutostart::EntryPath(), c.expected) << (c.config ? c.config : "unset");
    }
}

// The entry replaces a link planted in its place instead of writing through it.
TEST(XdgAutostartTest, WritesTheEntryWithoutFollowingALink) {
    TempFolder folder;
    const testing::ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().c_str());
    const std::string victim = folder.path() + "/victim";
    const std::string kept = "keep me";
    testing::WriteBytes(victim, std::as_bytes(std::span(kept)));
    ASSERT_EQ(::mkdir((folder.path() + "/autostart").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(victim.c_str(), XdgAutostart::EntryPath().c_str()), 0);

    XdgAutostart autostart;
    ASSERT_TRUE(autostart.Enable(u"/usr/bin/vesmar").ok());
    EXPECT_EQ(ReadText(victim), "keep me");
    struct stat info {};
    ASSERT_EQ(::lstat(XdgAutostart::EntryPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadText(XdgAutostart::EntryPath()), XdgAutostart::EntryText("/usr/bin/vesmar"));
    EXPECT_TRUE(autostart.IsEnabled());

    ASSERT_TRUE(autostart.Disable().ok());
    EXPECT_FALSE(autostart.IsEnabled());
    EXPECT_TRUE(autostart.Disable().ok());  // already gone
}

}  // namespace
}  // namespace vesmar
