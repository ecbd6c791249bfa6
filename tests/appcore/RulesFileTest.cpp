/*
 * Checks where the rules file lives and what LoadRulesFile does with it: given the settings path,
 * it reads the rules file from the same folder through the fake file system and returns the rules
 * in force with a list of problem texts. A missing file, even one whose folder is missing, is
 * written from DefaultRulesText and its rules apply. A file that cannot be read, or a new one that
 * cannot be written, leaves the default rules in force with one problem. Bad lines are reported by
 * file and line while the good ones still apply.
 */
#include "appcore/RulesFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/TextConversion.h"
#include "platform/fake/FakeFileSystem.h"

namespace vesmar {
namespace {

const std::u16string kSettings = u"/home/u/.config/vesmar/vesmar.conf";
const std::u16string kRules = u"/home/u/.config/vesmar/rules";

// Copies the text's bytes unchanged, so a test can plant a rules file or compare it with what the
// loader wrote.
std::vector<std::byte> Bytes(std::string_view text) {
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return {data, data + text.size()};
}

TEST(RulesFile, LiesBesideTheSettingsFile) {
    EXPECT_EQ(RulesPathBeside(kSettings), kRules);
    // The name after the last separator is replaced, whether the path uses slashes or backslashes.
    EXPECT_EQ(RulesPathBeside(u"C:\\Users\\u\\AppData\\Roaming\\vesmar\\vesmar.conf"),
              u"C:\\Users\\u\\AppData\\Roaming\\vesmar\\rules");
}

TEST(RulesFile, NewUserGetsTheDefaultsWrittenAndHidingPrivateWindows) {
    FakeFileSystem files;
    const RulesRead read = LoadRulesFile(files, kSettings);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_TRUE(files.files.count(kRules));
    EXPECT_EQ(files.files[kRules], Bytes(DefaultRulesText()));
    // Only the settings file's own folder shows up in the fake's record of created folders.
    EXPECT_EQ(files.createdFolders, std::vector<std::u16string>{u"/home/u/.config/vesmar"});

    for (const char16_t* caption : {u"Mozilla Firefox Private Browsing", u"New Tab (Incognito)",
                                    u"Bing - [InPrivate] - Microsoft Edge"}) {
        // Apply returns no value for a skipped window; each of these is kept, with its caption
        // replaced.
        const auto kept = read.rules.Apply({caption, u"browser"});
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->caption, kHiddenCaption) << ToUtf8(caption);
    }
    // An ordinary browser caption passes unchanged, so the defaults do not hide every browser
    // window.
    EXPECT_EQ(read.rules.Apply({u"Vesmar - Mozilla Firefox", u"firefox"})->caption,
              u"Vesmar - Mozilla Firefox");
}

TEST(RulesFile, BadLinesAreNamedWithTheFileAndLineAndTheRestApply) {
    FakeFileSystem files;
    files.files[kRules] = Bytes("skip program ^keepassxc$\nmute caption x\nhide caption (\n");
    const RulesRead read = LoadRulesFile(files, kSettings);
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_EQ(read.problems[0],
              "/home/u/.config/vesmar/rules:2: unknown action \"mute\" (skip or hide); line "
              "ignored");
    // Only the start of the text is pinned; whatever follows the colon is not checked.
    EXPECT_EQ(read.problems[1].rfind("/home/u/.config/vesmar/rules:3: bad pattern \"(\": ", 0), 0u);
    // The good skip rule still applies after the two bad lines.
    EXPECT_FALSE(read.rules.Apply({u"db", u"keepassxc"}));
    // The user's own file replaces the defaults entirely.
    EXPECT_EQ(read.rules.size(), 1u);
}

TEST(RulesFile, NewUserWithoutASettingsFolderGetsTheDefaultsWritten) {
    FakeFileSystem files;
    // What the system says when a folder on the path is missing.
    files.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kBadPath, {}};
    // The loader takes this failure on the read as a missing file, so it makes the folder and
    // writes the defaults instead of reporting a problem.
    const RulesRead read = LoadRulesFile(files, kSettings);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(files.createdFolders, std::vector<std::u16string>{u"/home/u/.config/vesmar"});
    ASSERT_TRUE(files.files.count(kRules));
    EXPECT_EQ(files.files[kRules], Bytes(DefaultRulesText()));
}

TEST(RulesFile, UnreadableOrUnwritableFileLeavesTheDefaultsInForce) {
    FakeFileSystem unreadable;
    unreadable.files[kRules] = Bytes("");
    unreadable.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    const RulesRead read = LoadRulesFile(unreadable, kSettings);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0],
              "/home/u/.config/vesmar/rules: could not be read (error 5); the default rules "
              "apply");
    EXPECT_EQ(read.rules.Apply({u"x (Incognito)", u"chrome"})->caption, kHiddenCaption);

    FakeFileSystem readOnly;
    // Here the read finds no file and every write fails, so the defaults cannot be saved and are
    // used anyway, with one problem.
    readOnly.writeFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    const RulesRead fresh = LoadRulesFile(readOnly, kSettings);
    ASSERT_EQ(fresh.problems.size(), 1u);
    EXPECT_NE(fresh.problems[0].find("could not be written"), std::string::npos);
    EXPECT_EQ(fresh.rules.Apply({u"x (Incognito)", u"chrome"})->caption, kHiddenCaption);
}

}  // namespace
}  // namespace vesmar
