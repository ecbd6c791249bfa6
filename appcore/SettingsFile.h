// The settings file, $XDG_CONFIG_HOME/vesmar/vesmar.conf or %APPDATA%\vesmar\vesmar.conf: an INI
// file of [group] lines and key = value lines. Both programs read, write and locate it here only.
// Reading it never changes it; a value that is not valid gives a message naming the file and the
// line, and its setting keeps the default. Writing a setting changes only its line.
//
// A new setting is a member of Settings, its SettingKey below, one row of the readers' table in
// SettingsFile.cpp, and, when a dialog changes it, a Save function beside SaveAwayAfterMinutes.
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
    // [sync] folder: the synced folder this machine also writes its daily files to, with '/'
    // separators; empty (the default) for none. Only an absolute path is taken.
    std::u16string syncFolder;

    bool operator==(const Settings&) const = default;
};

// Where a setting is in the file: its [group] and its key.
struct SettingKey {
    std::string_view group;
    std::string_view key;
};

inline constexpr SettingKey kAwayAfterMinutesKey{"recording", "away_after_minutes"};
inline constexpr SettingKey kSyncFolderKey{"sync", "folder"};

struct SettingsRead {
    Settings settings;
    // One line each, ready for stderr: "<file>:<line>: <what is wrong>; <what is used>", a bad
    // value shown escaped (\xNN for any byte not printable ASCII). At most five per file: past
    // that, the first four and "<file>: and N more lines like these".
    std::vector<std::u16string> messages;
};

// The settings in text, the content of the file at path (used in the messages only). Blank
// lines and lines starting with '#' or ';' are skipped, spaces around names and values ignored,
// a key given twice takes its last value. Groups and keys this version does not know are
// skipped without a message, so that a newer version's file still works here.
SettingsRead ParseSettings(std::string_view text, std::u16string_view path);

// Reads the file at path through files. A missing file gives the defaults without a message.
SettingsRead LoadSettings(IFileSystem& files, const std::u16string& path);

// The text of a settings file with key in [group] set to value and every other byte as it was:
// the key's last line in the group (the one that counts) gets the new value, or the key goes at
// the end of the group's last section, or the group and the key go at the end. Lines follow the
// same rules as ParseSettings, so the value set is the one read back. New lines end as the
// file's first line does.
std::string WithSetting(std::string_view text, std::string_view group, std::string_view key,
                        std::string_view value);

// Sets key in [group] to value in the settings file at path through files, every other byte as
// it was (WithSetting). The missing folders above the file are made (the path's separators are
// '/'), each readable by its owner only, and the file is replaced whole, so a link planted at
// path is replaced, never written through. False with error set when the file cannot be read or
// written; it is then left as it was.
bool SaveSetting(IFileSystem& files, const std::u16string& path, std::string_view group,
                 std::string_view key, std::string_view value, std::string& error);

// Writes minutes (0 for off) as [recording] away_after_minutes into the file at path, as
// SaveSetting does: every other byte kept, the missing folders made, the file replaced whole.
// False with error set when the file cannot be read or written; it is then left as it was.
bool SaveAwayAfterMinutes(IFileSystem& files, const std::u16string& path, int minutes,
                          std::string& error);

// The settings file in configFolder, the user's folder of program settings ('/' separators):
// <configFolder>/vesmar/vesmar.conf. On Windows configFolder is the roaming application data.
std::u16string SettingsPathIn(std::u16string_view configFolder);

// On Linux: <xdgConfigHome>/vesmar/vesmar.conf, or <home>/.config/vesmar/vesmar.conf when
// xdgConfigHome is empty or relative (the XDG base directory rules ignore it then); nothing when
// neither gives an absolute folder. Both are the environment's values, empty when unset.
std::optional<std::u16string> SettingsPath(std::string_view xdgConfigHome, std::string_view home);

}  // namespace vesmar
