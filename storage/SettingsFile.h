// The settings file, $XDG_CONFIG_HOME/vesmar/vesmar.conf: an INI file of [group] lines and
// key = value lines. Reading it never changes it; a value that is not valid gives a message
// naming the file and the line, and its setting keeps the default.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "recording/AwayDecision.h"

namespace vesmar {

struct Settings {
    // [recording] away_after_minutes: 0 (off) or 1..60.
    int awayAfterMinutes = kDefaultAwayAfterMinutes;

    bool operator==(const Settings&) const = default;
};

struct SettingsRead {
    Settings settings;
    // One line each, ready for stderr: "<file>:<line>: <what is wrong>; <what is used>".
    std::vector<std::u16string> messages;
};

// The settings in text, the content of the file at path (used in the messages only). Blank
// lines and lines starting with '#' or ';' are skipped, spaces around names and values ignored,
// a key given twice takes its last value. Groups and keys this version does not know are
// skipped without a message, so that a newer version's file still works here.
SettingsRead ParseSettings(std::string_view text, std::u16string_view path);

// Reads the file at path through files. A missing file gives the defaults without a message.
SettingsRead LoadSettings(IFileSystem& files, const std::u16string& path);

// <xdgConfigHome>/vesmar/vesmar.conf, or <home>/.config/vesmar/vesmar.conf when xdgConfigHome
// is empty or relative (the XDG base directory rules ignore it then); nothing when neither
// gives an absolute folder. Both are the environment's values, empty when unset.
std::optional<std::u16string> SettingsPath(std::string_view xdgConfigHome, std::string_view home);

}  // namespace vesmar
