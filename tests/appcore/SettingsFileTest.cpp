// The settings file: a table of good and bad texts, reading and writing through the file
// system, and where the file is looked for.
#include "appcore/SettingsFile.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeFileSystem.h"

namespace vesmar {
namespace {

// Used both as the file to read and as the name that starts every message.
const std::u16string kPath = u"/home/ann/.config/vesmar/vesmar.conf";

// Copies each char as one byte, so a test can plant file contents and compare what was written.
std::vector<std::byte> Text(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

// Runs ParseSettings straight on text, with no file system; each case fixes awayAfterMinutes and
// at most one message.
TEST(SettingsFileTest, AwayAfterMinutesFromGoodAndBadTexts) {
    struct Case {
        const char* text;
        int minutes;
        const char16_t* message;  // the only message expected, or null for none
    };
    const Case cases[] = {
        {"", 5, nullptr},
        {"[recording]\naway_after_minutes=10\n", 10, nullptr},
        {"[recording]\n  away_after_minutes   =   1  \r\n", 1, nullptr},
        {"\xEF\xBB\xBF[recording]\naway_after_minutes = 60", 60, nullptr},
        {"[recording]\naway_after_minutes = 0\n", 0, nullptr},
        {"[recording]\naway_after_minutes = 05\n", 5, nullptr},
        {"# comment\n; another\n\n[ recording ]\naway_after_minutes = 7\n", 7, nullptr},
        {"[recording]\naway_after_minutes = 3\naway_after_minutes = 4\n", 4, nullptr},
        // Somewhere else, or unknown here: skipped without a word.
        {"away_after_minutes = 9\n", 5, nullptr},
        {"[display]\naway_after_minutes = 9\n", 5, nullptr},
        {"[recording]\nfuture_key = yes\n", 5, nullptr},
        {"[Recording]\naway_after_minutes = 9\n", 5, nullptr},
        // Bad values: the default and a message naming the line.
        {"[recording]\naway_after_minutes = 61\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not \"61\"; using 5"},
        {"\n[recording]\n\naway_after_minutes = -1\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:4: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not \"-1\"; using 5"},
        {"[recording]\naway_after_minutes = 10\naway_after_minutes = ten\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:3: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not \"ten\"; using 5"},
        {"[recording]\naway_after_minutes =\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not \"\"; using 5"},
        {"[recording]\naway_after_minutes = 5.5\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not \"5.5\"; using 5"},
        {"[recording]\naway_after_minutes = 99999999999\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not \"99999999999\"; using 5"},
        // Controls, a CSI, a bidirectional override and a backslash escaped; a long value cut.
        {"[recording]\naway_after_minutes = \x1b]0;x\x07\xC2\x9B\xE2\x80\xAE\\\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not "
         u"\"\\x1B]0;x\\x07\\xC2\\x9B\\xE2\\x80\\xAE\\x5C\"; using 5"},
        {"[recording]\naway_after_minutes = 1234567890123456789012345678901234567890X\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: away_after_minutes must be a whole number of "
         u"minutes from 1 to 60, or 0 for never away, not "
         u"\"1234567890123456789012345678901234567890...\"; using 5"},
        // Lines that are neither.
        {"[recording\naway_after_minutes = 8\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:1: a group line must end with ']'; the line is "
         u"skipped"},
        {"[recording]\naway_after_minutes 8\n", 5,
         u"/home/ann/.config/vesmar/vesmar.conf:2: expected key = value or [group]; the line is "
         u"skipped"},
    };
    for (const Case& c : cases) {
        const SettingsRead read = ParseSettings(c.text, kPath);
        // Streaming the text names the failing case in the test output.
        EXPECT_EQ(read.settings.awayAfterMinutes, c.minutes) << c.text;
        if (c.message == nullptr) {
            EXPECT_TRUE(read.messages.empty()) << c.text;
        } else {
            // The message is compared whole, so its exact wording is part of what is tested.
            EXPECT_EQ(read.messages, std::vector<std::u16string>{c.message}) << c.text;
        }
    }
}

// Under [sync], folder keeps an absolute path and normalises it: a trailing separator is dropped,
// backslashes become slashes ("\\server\share" gives "//server/share"), and a drive root keeps its
// slash ("D:\" gives "D:/"). An empty value means no folder and no message. A relative one such as
// "Sync" or "../x" also leaves it empty, but with one message.
TEST(SettingsFileTest, SyncFolderTakesOnlyAnAbsolutePath) {
    struct Case {
        const char* text;
        const char16_t* folder;
        bool message;
    };
    const Case cases[] = {
        {"", u"", false},
        {"[sync]\nfolder = /home/ann/Sync/\n", u"/home/ann/Sync", false},
        {"[sync]\nfolder = C:\\Users\\ann\\Sync\n", u"C:/Users/ann/Sync", false},
        {"[sync]\nfolder = \\\\server\\share\n", u"//server/share", false},
        {"[sync]\nfolder = D:\\\n", u"D:/", false},
        {"[sync]\nfolder =\n", u"", false},
        {"[sync]\nfolder = Sync\n", u"", true},
        {"[sync]\nfolder = ../x\n", u"", true},
    };
    for (const Case& c : cases) {
        const SettingsRead read = ParseSettings(c.text, kPath);
        EXPECT_EQ(read.settings.syncFolder, c.folder) << c.text;
        EXPECT_EQ(read.messages.size(), c.message ? 1u : 0u) << c.text;
    }
}

// A file of many bad lines says a few of them at each read, then how many more there are.
TEST(SettingsFileTest, ManyBadLinesGiveAFewMessagesAndACount) {
    std::string text;
    // Every line "x" is bad, giving 32768 bad lines.
    for (int i = 0; i < 32768; ++i) text += "x\n";
    const SettingsRead read = ParseSettings(text, kPath);
    // Four line messages and then one count: 4 + 1 = 5 messages, and 32768 - 4 = 32764 lines left
    // for the count.
    ASSERT_EQ(read.messages.size(), 5u);
    EXPECT_EQ(read.messages[3],
              u"/home/ann/.config/vesmar/vesmar.conf:4: expected key = value or [group]; the line "
              u"is skipped");
    EXPECT_EQ(read.messages[4],
              u"/home/ann/.config/vesmar/vesmar.conf: and 32764 more lines like these");
}

TEST(SettingsFileTest, LoadsThroughTheFileSystemAndLeavesTheFileAsItIs) {
    FakeFileSystem files;
    // A missing settings file is not a problem: defaults and no messages.
    EXPECT_EQ(LoadSettings(files, kPath).settings, Settings{});
    EXPECT_TRUE(LoadSettings(files, kPath).messages.empty());

    // 100 is out of range, so the default is used with one message, and the check after it shows
    // that reading does not rewrite the file.
    files.files[kPath] = Text("[recording]\naway_after_minutes = 100\n");
    const SettingsRead bad = LoadSettings(files, kPath);
    EXPECT_EQ(bad.settings.awayAfterMinutes, kDefaultAwayAfterMinutes);
    EXPECT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(files.files[kPath], Text("[recording]\naway_after_minutes = 100\n"));

    files.files[kPath] = Text("[recording]\naway_after_minutes = 15\n");
    EXPECT_EQ(LoadSettings(files, kPath).settings.awayAfterMinutes, 15);

    // A refused open gives all defaults and a message that names no cause.
    files.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    const SettingsRead denied = LoadSettings(files, kPath);
    EXPECT_EQ(denied.settings, Settings{});
    EXPECT_EQ(denied.messages, std::vector<std::u16string>{
                                   kPath + u": could not be read; using the default settings"});

    // 65 * 1024 = 66560 bytes is over what the loader accepts, so it is refused before parsing,
    // even though every line would be a comment.
    files.files[kPath] = std::vector<std::byte>(65 * 1024, std::byte{'#'});
    EXPECT_EQ(LoadSettings(files, kPath).messages,
              std::vector<std::u16string>{
                  kPath + u": could not be read (File too large); using the default settings"});
}

// WithSetting returns the text with only that key's value replaced or added; each result is parsed
// back to check that it now gives 12.
TEST(SettingsFileTest, WithSettingChangesOnlyTheValueThatCounts) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // An existing key line keeps its indentation, its spacing around '=', its trailing blanks and
    // its CRLF, and only the value changes. A key added to an existing group goes after its last
    // non-blank line, using that file's line ending. A missing group is appended after a blank
    // line, with a newline first added to a final line that lacks one. A broken group line leaves
    // the group before it in force.
    const Case cases[] = {
        {"", "[recording]\naway_after_minutes = 12\n"},
        {"# mine\n[display]\ntheme=dark",
         "# mine\n[display]\ntheme=dark\n\n[recording]\n"
         "away_after_minutes = 12\n"},
        {"[recording]\naway_after_minutes = 5\n", "[recording]\naway_after_minutes = 12\n"},
        {"[ recording ]\n  away_after_minutes=ten  \r\nx = 1\r\n",
         "[ recording ]\n  away_after_minutes=12  \r\nx = 1\r\n"},
        {"[recording]\r\nother = 1\r\n\r\n[display]\r\n",
         "[recording]\r\nother = 1\r\naway_after_minutes = 12\r\n\r\n[display]\r\n"},
        {"[recording]\nother = 1", "[recording]\nother = 1\naway_after_minutes = 12\n"},
        {"[recording]\naway_after_minutes =\n", "[recording]\naway_after_minutes = 12\n"},
        // The last line of the key counts, in whichever section of the group it stands.
        {"[recording]\naway_after_minutes = 1\n[x]\naway_after_minutes = 2\n[recording]\n"
         "away_after_minutes = 3\n# end\n",
         "[recording]\naway_after_minutes = 1\n[x]\naway_after_minutes = 2\n[recording]\n"
         "away_after_minutes = 12\n# end\n"},
        // Comments, other groups' keys, a key outside any group, a broken group line.
        {"away_after_minutes = 9\n[recording]\n# away_after_minutes = 1\n[recording\n"
         "away_after_minutes = 4\n",
         "away_after_minutes = 9\n[recording]\n# away_after_minutes = 1\n[recording\n"
         "away_after_minutes = 12\n"},
        {"\xEF\xBB\xBF[recording]\n", "\xEF\xBB\xBF[recording]\naway_after_minutes = 12\n"},
    };
    for (const Case& c : cases) {
        // The value is passed as raw text and written as given.
        const std::string written = WithSetting(c.text, "recording", "away_after_minutes", "12");
        EXPECT_EQ(written, c.expected) << c.text;
        const SettingsRead read = ParseSettings(written, kPath);
        EXPECT_EQ(read.settings.awayAfterMinutes, 12) << c.text;
    }
}

// The first argument is the XDG config folder and the second the home folder. An absolute XDG
// folder is used with any trailing slash dropped, while an empty or relative one falls back to
// home plus "/.config". With no home, or a relative one, there is no path.
TEST(SettingsFileTest, PathFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::u16string> path;
    };
    const Case cases[] = {
        {"/cfg", "/home/ann", u"/cfg/vesmar/vesmar.conf"},
        {"/cfg/", "/home/ann", u"/cfg/vesmar/vesmar.conf"},
        {"", "/home/ann", u"/home/ann/.config/vesmar/vesmar.conf"},
        {"relative/cfg", "/home/ann", u"/home/ann/.config/vesmar/vesmar.conf"},
        {"/", "/home/ann", u"/vesmar/vesmar.conf"},
        {"", "", std::nullopt},
        {"", "relative", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingsPath(c.xdg, c.home), c.path) << c.xdg;
    // Given a folder, the path is that folder plus "vesmar/vesmar.conf".
    EXPECT_EQ(SettingsPathIn(u"C:/Users/ann/AppData/Roaming"),
              u"C:/Users/ann/AppData/Roaming/vesmar/vesmar.conf");
}

// The reverse of Text, so written bytes can be compared as a string.
std::string Bytes(const std::vector<std::byte>& content) {
    return {reinterpret_cast<const char*>(content.data()), content.size()};
}

// Runs once with a Unix path and once with a drive path written with forward slashes.
TEST(SettingsFileTest, SaveSettingMakesTheFoldersAndKeepsEveryOtherLine) {
    for (const std::u16string& path :
         {kPath, std::u16string(u"C:/Users/ann/AppData/vesmar.conf")}) {
        FakeFileSystem files;
        std::string error;
        // SaveSetting reports failure through its return value and fills error with the reason.
        ASSERT_TRUE(SaveSetting(files, path, "recording", "away_after_minutes", "12", error))
            << error;
        EXPECT_EQ(ParseSettings(Bytes(files.files[path]), path).settings.awayAfterMinutes, 12);
        // From the top down, ending with the file's own folder.
        ASSERT_FALSE(files.createdFolders.empty());
        EXPECT_EQ(files.createdFolders.back(), path.substr(0, path.rfind(u'/')));
        // Each created folder starts with the one before it plus "/", so the folders are made from
        // the top down.
        for (std::size_t i = 1; i < files.createdFolders.size(); ++i) {
            EXPECT_TRUE(files.createdFolders[i].starts_with(files.createdFolders[i - 1] + u"/"));
        }

        // The second save meets an existing CRLF file whose [recording] group is last and has no
        // keys.
        files.files[path] = Text("# mine\r\n[window]\r\nwidth = 3\r\n[recording]\r\n");
        ASSERT_TRUE(SaveSetting(files, path, "recording", "away_after_minutes", "0", error));
        const std::string written = Bytes(files.files[path]);
        // Everything before the added key is kept byte for byte.
        EXPECT_TRUE(written.starts_with("# mine\r\n[window]\r\nwidth = 3\r\n[recording]\r\n"));
        EXPECT_EQ(ParseSettings(written, path).settings.awayAfterMinutes, 0);
    }
}

TEST(SettingsFileTest, SaveAwayAfterMinutesWritesWhatLoadSettingsReads) {
    FakeFileSystem files;
    files.files[kPath] = Text("[window]\r\nwidth = 3\r\n");
    std::string error;
    // Saves 0 and both range ends, and reads each back through LoadSettings.
    for (const int minutes : {12, 0, 60, 1}) {
        ASSERT_TRUE(SaveAwayAfterMinutes(files, kPath, minutes, error)) << error;
        EXPECT_EQ(LoadSettings(files, kPath).settings.awayAfterMinutes, minutes);
    }
    // After four saves the file holds a single key line, because each save replaces the line the
    // first one added. The group is appended after a blank line, using the file's CRLF ending.
    EXPECT_EQ(Bytes(files.files[kPath]),
              "[window]\r\nwidth = 3\r\n\r\n[recording]\r\naway_after_minutes = 1\r\n");
    // A failed write returns false, and the file still gives the value of the last save that
    // worked, 1.
    files.writeFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, u""};
    EXPECT_FALSE(SaveAwayAfterMinutes(files, kPath, 0, error));
    EXPECT_NE(error.find("could not be written"), std::string::npos);
    EXPECT_EQ(LoadSettings(files, kPath).settings.awayAfterMinutes, 1);
}

TEST(SettingsFileTest, SaveSettingLeavesAFileItCannotReadOrWriteAsItWas) {
    // A refused open, an input/output error and a sharing violation.
    const FileResult failures[] = {
        {FileResult::Stage::kOpen, FileCause::kAccessDenied, u""},
        {FileResult::Stage::kIO, FileCause::kNone, u"Input/output error"},
        {FileResult::Stage::kOpen, FileCause::kSharingViolation, u""}};
    for (const FileResult& failure : failures) {
        FakeFileSystem files;
        files.files[kPath] = Text("[recording]\naway_after_minutes = 5\n");
        std::string error;
        // Failing the read stops the save, with a message naming the file.
        files.nextFailure = failure;  // the read
        EXPECT_FALSE(SaveSetting(files, kPath, "recording", "away_after_minutes", "9", error));
        EXPECT_NE(error.find("/home/ann/.config/vesmar/vesmar.conf: could not be read"),
                  std::string::npos);
        // Now the read works and the write fails.
        files.writeFailure = failure;
        EXPECT_FALSE(SaveSetting(files, kPath, "recording", "away_after_minutes", "9", error));
        EXPECT_NE(error.find("could not be written"), std::string::npos);
        // After both failed saves the file's bytes are still the ones planted before them.
        EXPECT_EQ(Bytes(files.files[kPath]), "[recording]\naway_after_minutes = 5\n");
    }
}

}  // namespace
}  // namespace vesmar
