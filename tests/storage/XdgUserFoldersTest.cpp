/*
 * Tests the lookup of the user's documents folder and of the running program's folder.
 * ParseXdgDocumentsDir gets user-dirs.dirs text and a home folder directly, covering which lines
 * count and how a value is unquoted and joined to the home. DocumentsFolder runs against real
 * files in temporary folders, with HOME and XDG_CONFIG_HOME set for each case, to show which file
 * it reads and where it falls back. ExecutableFolder is checked against the test binary's own file
 * name.
 */
#include "platform/linux/XdgUserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TextConversion.h"
#include "tests/storage/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

// A value is accepted when quoted and either absolute or starting with $HOME followed by a slash
// or nothing; a trailing slash is dropped, a home of / gives /Docs, escaped quotes are unescaped
// and the last valid line wins, while a later invalid line is passed over. Every other form gives
// no folder.
TEST(ParseXdgDocumentsDir, ReadsTheDocumentsLineAsXdgUserDirsDoes) {
    const struct {
        const char* name;
        std::string text;
        std::string home;
        std::optional<std::string> expected;
    } cases[] = {
        {"home relative", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/ann",
         "/home/ann/Documents"},
        {"among others, with comments",
         "# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/home/ann", "/home/ann/Dokumente"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs\"", "/home/ann", "/data/docs"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/ann", "/home/ann"},
        {"trailing slash", "XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"", "/home/ann", "/home/ann/Docs"},
        {"home with a trailing slash", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/", "/Docs"},
        {"spaces around", "  XDG_DOCUMENTS_DIR = \"$HOME/My Docs\"  \n", "/home/ann",
         "/home/ann/My Docs"},
        {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/say \\\"hi\\\"\"", "/home/ann",
         "/home/ann/say \"hi\""},
        {"UTF-8 name", "XDG_DOCUMENTS_DIR=\"$HOME/\xEB\xAC\xB8\xEC\x84\x9C\"", "/home/ann",
         "/home/ann/\xEB\xAC\xB8\xEC\x84\x9C"},
        {"last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n",
         "/home/ann", "/home/ann/b"},
        {"invalid last line leaves the earlier one",
         "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"relative\"\n", "/home/ann",
         "/home/ann/a"},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/ann", std::nullopt},
        {"relative path", "XDG_DOCUMENTS_DIR=\"Documents\"", "/home/ann", std::nullopt},
        {"another variable", "XDG_DOCUMENTS_DIRS=\"$HOME/x\"", "/home/ann", std::nullopt},
        {"$HOME as a prefix", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", "/home/ann", std::nullopt},
        {"no quotes", "XDG_DOCUMENTS_DIR=$HOME/Documents", "/home/ann", std::nullopt},
        {"no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/Documents", "/home/ann", std::nullopt},
        {"empty", "", "/home/ann", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseXdgDocumentsDir(c.text, c.home), c.expected);
    }
}

TEST(XdgUserFolders, DocumentsFolderFollowsTheEnvironment) {
    TempFolder home;
    TempFolder config;
    std::ofstream(config.Utf8Path("user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    std::filesystem::create_directory(home.Utf8Path(".config"));
    std::ofstream(home.Utf8Path(".config/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
    const struct {
        const char* name;
        const char* home;
        const char* configHome;
        std::optional<std::u16string> expected;
    } cases[] = {
        {"XDG_CONFIG_HOME's file", home.path().c_str(), config.path().c_str(), home.Path("Papers")},
        {"~/.config's file", home.path().c_str(), nullptr, u"/srv/docs"},
        {"relative XDG_CONFIG_HOME is ignored", home.path().c_str(), "relative", u"/srv/docs"},
        {"no file: $HOME/Documents", home.path().c_str(), home.path().c_str(),
         home.Path("Documents")},
        {"no HOME", nullptr, config.path().c_str(), std::nullopt},
        {"empty HOME", "", config.path().c_str(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment homeVariable("HOME", c.home);
        ScopedEnvironment configVariable("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(XdgUserFolders().DocumentsFolder(), c.expected);
    }
}

// The folder must end in a slash and, with the test binary's name appended, name a regular file,
// which ties it to the folder of the running executable.
TEST(XdgUserFolders, ExecutableFolderHoldsThisTest) {
    const std::u16string folder = XdgUserFolders().ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    EXPECT_TRUE(std::filesystem::is_regular_file(ToUtf8(folder) + "xdg_user_folders_test"));
}

}  // namespace
}  // namespace vesmar
