// What `vesmar --test-rules CAPTION PROGRAM` prints: what the user's rules would let a tick
// record of such a window, so that a rule can be tried without waiting for the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "recording/WindowRules.h"

namespace vesmar {

struct RulesCheckOutput {
    std::string out;  // for standard output: one line
    std::string err;  // for standard error: the rules file's problems, one line each
};

// The line for a window under rules, ended by a line break:
//   recorded: caption "...", program "..."
//   hidden by line 3: caption "(hidden by a rule)", program "..."
//   skipped by line 2: nothing is recorded
// The texts are quoted with " and \ escaped, and controls shown as blanks.
std::string DescribeRulesVerdict(const CWindowRules& rules, std::u16string_view caption,
                                 std::u16string_view program);

// Loads the rules file beside the settings file (LoadRulesFile: a missing one is first written
// with the defaults) and describes the window (caption and program in UTF-8) under it. Without a
// settings path the default rules are used, and err says so.
RulesCheckOutput CheckRules(IFileSystem& files, const std::optional<std::u16string>& settingsPath,
                            std::string_view caption, std::string_view program);

}  // namespace vesmar
