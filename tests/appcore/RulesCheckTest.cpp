// What `vesmar --test-rules CAPTION PROGRAM` prints: each verdict's line, and the rules file's
// problems on their own stream while the usable rules still decide.
#include "appcore/RulesCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake/FakeFileSystem.h"

namespace vesmar {
namespace {

const std::u16string kSettings = u"/home/u/.config/vesmar/vesmar.conf";
const std::u16string kRules = u"/home/u/.config/vesmar/rules";

std::vector<std::byte> Bytes(std::string_view text) {
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return {data, data + text.size()};
}

TEST(RulesCheck, SaysWhatWouldBeRecordedAndWhichLineDecided) {
    FakeFileSystem files;
    files.files[kRules] = Bytes(
        "# mine\n"
        "skip  program  ^keepassxc$\n"
        "hide  caption  bank\n"
        "frobnicate  caption  x\n"
        "skip  caption  secret\n");
    const struct {
        const char* caption;
        const char* program;
        const char* line;
    } cases[] = {
        {"Passwords", "KeePassXC", "skipped by line 2: nothing is recorded\n"},
        {"My Bank - Firefox", "firefox",
         "hidden by line 3: caption \"(hidden by a rule)\", program \"firefox\"\n"},
        // The first rule that matches decides.
        {"secret bank", "firefox",
         "hidden by line 3: caption \"(hidden by a rule)\", program \"firefox\"\n"},
        {"a secret", "vim", "skipped by line 5: nothing is recorded\n"},
        {"notes \"q\" \\ x", "vim",
         "recorded: caption \"notes \\\"q\\\" \\\\ x\", program \"vim\"\n"},
        // A control character is shown as a blank, never sent to the terminal.
        {"a\x1b[2Jb", "vim", "recorded: caption \"a [2Jb\", program \"vim\"\n"},
        {"", "", "recorded: caption \"\", program \"\"\n"},
    };
    for (const auto& c : cases) {
        const RulesCheckOutput output = CheckRules(files, kSettings, c.caption, c.program);
        EXPECT_EQ(output.out, c.line) << c.caption;
        // The one bad line, named with the file, on its own stream.
        EXPECT_EQ(std::count(output.err.begin(), output.err.end(), '\n'), 1) << output.err;
        EXPECT_TRUE(output.err.starts_with("vesmar: /home/u/.config/vesmar/rules:4: "))
            << output.err;
        EXPECT_NE(output.err.find("line ignored"), std::string::npos) << output.err;
    }
}

TEST(RulesCheck, NewUserGetsTheDefaultsFileAndItsRules) {
    FakeFileSystem files;
    const RulesCheckOutput output =
        CheckRules(files, kSettings, "Mozilla Firefox Private Browsing", "firefox");
    EXPECT_EQ(output.err, "");
    EXPECT_TRUE(files.files.count(kRules));
    EXPECT_TRUE(output.out.starts_with("hidden by line ")) << output.out;
    EXPECT_TRUE(output.out.ends_with(": caption \"(hidden by a rule)\", program \"firefox\"\n"));
}

TEST(RulesCheck, WithoutASettingsFolderTheDefaultsApplyAndItIsSaid) {
    FakeFileSystem files;
    const RulesCheckOutput output = CheckRules(files, std::nullopt, "Inbox", "mail");
    EXPECT_EQ(output.out, "recorded: caption \"Inbox\", program \"mail\"\n");
    EXPECT_EQ(output.err, "vesmar: no settings folder was found; the default rules apply\n");
    EXPECT_TRUE(files.files.empty());
}

}  // namespace
}  // namespace vesmar
