// The user's rules file, "rules" beside vesmar.conf: the text a new one starts with, and reading
// it into rules with a message for each line that cannot be used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "recording/WindowRules.h"

namespace vesmar {

// The file's name in the settings folder.
inline constexpr std::u16string_view kRulesFileName = u"rules";

// A new user's file: the format in comments, examples, and the private windows of the common
// browsers hidden, with how to stop that.
std::string_view DefaultRulesText();

struct RulesRead {
    CWindowRules rules;
    // One line each, "PATH:LINE: what is wrong", ready for standard error and the window.
    std::vector<std::string> problems;
};

// The rules file next to the settings file at settingsPath. A missing file is first written with
// DefaultRulesText, so a new user starts with the defaults in a file they can edit; a file that
// cannot be read (or written) leaves the defaults in force, with a message.
RulesRead LoadRulesFile(IFileSystem& files, std::u16string_view settingsPath);

// The path of the rules file beside the settings file at settingsPath.
std::u16string RulesPathBeside(std::u16string_view settingsPath);

}  // namespace vesmar
