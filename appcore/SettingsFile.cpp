/*
 * Reads, edits and locates the INI settings file. ParseSettings walks the text one line at a time
 * and keeps the current group. It passes each key = value line to every row of kReaders whose
 * group and key match, and the reader stores the value, or a default plus a message. Shorten then
 * caps the messages. LoadSettings and SaveSetting go through IFileSystem with a 64 KiB cap, and
 * both treat a missing file or a bad path as empty. SaveSetting rewrites the text with
 * WithSetting, which changes one spot and copies every other byte, makes the folders above the
 * file, and replaces the file whole.
 */
#include "appcore/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <utility>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

// A settings file is a few lines; anything larger is not one.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Strips spaces, tabs and carriage returns from both ends, so the '\r' of a CRLF file never
// reaches a key, a group or a value. An all-blank line comes back empty.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Builds "path:line: what", for example "/h/.config/vesmar/vesmar.conf:3: expected key = value or
// [group]; the line is skipped".
std::u16string Message(std::u16string_view path, std::size_t line, std::string_view what) {
    std::u16string message(path);
    message += u':';
    message += FromUtf8(std::to_string(line));
    message += u": ";
    message += FromUtf8(what);
    return message;
}

// A value as a message shows it: printable ASCII as it is, every other byte (controls, and the
// bytes of any other character, bidirectional controls included) as \xNN, at most 40 bytes of it.
std::string Escaped(std::string_view value) {
    // The backslash is escaped as well, so a value that holds the text \x41 shows as \x5Cx41 and
    // cannot be mistaken for an escaped byte. A character cut at byte 40 is still escaped byte by
    // byte, so a cut never leaves broken UTF-8 in the message.
    constexpr std::size_t kShownBytes = 40;
    std::string shown;
    for (const char c : value.substr(0, kShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            shown += c;
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        }
    }
    if (value.size() > kShownBytes) shown += "...";
    return shown;
}

// A file of many bad lines says the first few, then how many more there are.
constexpr std::size_t kMaxMessagesPerFile = 5;

// With 9 messages, more = 9 - 4 = 5: the first four are kept, then "path: and 5 more lines like
// these" is added, five lines in all.
void Shorten(std::vector<std::u16string>& messages, std::u16string_view path) {
    if (messages.size() <= kMaxMessagesPerFile) return;
    const std::size_t more = messages.size() - (kMaxMessagesPerFile - 1);
    messages.resize(kMaxMessagesPerFile - 1);
    messages.push_back(std::u16string(path) + u": and " + FromUtf8(std::to_string(more)) +
                       u" more lines like these");
}

// A whole number of minutes from 0 to 60 in plain digits, or nothing.
std::optional<int> ParseMinutes(std::string_view value) {
    // The length limit rejects long digit strings before parsing; "0060" still passes as 60.
    // from_chars skips no spaces and takes no '+', and the end check rejects "5m" and "5 #
    // minutes", since a '#' after a value does not start a comment. The '-' test rejects "-0",
    // which from_chars would read as 0.
    if (value.empty() || value.size() > 4) return std::nullopt;
    int minutes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), minutes);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    if (value.front() == '-' || minutes < 0 || minutes > kMaxAwayAfterMinutes) return std::nullopt;
    return minutes;
}

// [recording] away_after_minutes.
std::optional<std::string> ReadAwayAfterMinutes(std::string_view value, Settings& settings) {
    if (const std::optional<int> minutes = ParseMinutes(value)) {
        settings.awayAfterMinutes = *minutes;
        return std::nullopt;
    }
    // A bad value resets the setting to the default. A bad later copy of the key therefore
    // overrides an earlier good one, which matches "the last value counts".
    settings.awayAfterMinutes = kDefaultAwayAfterMinutes;
    return "away_after_minutes must be a whole number of minutes from 1 to 60, or 0 for never "
           "away, not \"" +
           Escaped(value) + "\"; using " + std::to_string(kDefaultAwayAfterMinutes);
}

// An absolute folder with '/' separators and no trailing one: "/..." or "X:/..." or "//server/..."
// (a Windows share); nothing for a relative path, which would depend on the working folder.
std::optional<std::u16string> ParseFolder(std::string_view value) {
    // Backslashes become '/', so "C:\Users\me" is taken as "C:/Users/me". A drive needs a letter,
    // ':' and '/', which means "C:" and "C:data" are refused as relative paths.
    std::u16string folder = FromUtf8(value);
    std::replace(folder.begin(), folder.end(), u'\\', u'/');
    const bool drive =
        folder.size() >= 3 && folder[1] == u':' && folder[2] == u'/' &&
        ((folder[0] >= u'A' && folder[0] <= u'Z') || (folder[0] >= u'a' && folder[0] <= u'z'));
    if (!drive && !folder.starts_with(u'/')) return std::nullopt;
    if (folder.find(u'\0') != std::u16string::npos) return std::nullopt;
    // Trailing slashes are dropped but a root is kept: "/data//" gives "/data", "C:/" stays "C:/",
    // and "/" stays "/".
    while (folder.size() > 1 && folder.back() == u'/' && !(drive && folder.size() == 3))
        folder.pop_back();
    return folder;
}

// [sync] folder: empty for no sync folder.
std::optional<std::string> ReadSyncFolder(std::string_view value, Settings& settings) {
    const std::optional<std::u16string> folder = ParseFolder(value);
    // Both an empty value and a refused one leave no sync folder. Only the refused one gives a
    // message.
    settings.syncFolder = value.empty() ? std::u16string() : folder.value_or(u"");
    if (value.empty() || folder) return std::nullopt;
    return "folder must be an absolute path, not \"" + Escaped(value) +
           "\"; no sync folder is used";
}

// What the file holds that this version reads: where each setting is, and how its value is
// taken into Settings. A reader keeps the default for a bad value and says so, as one line's
// message without the file and line in front.
struct SettingReader {
    SettingKey where;
    std::optional<std::string> (*read)(std::string_view value, Settings& settings);
};

// Each key = value line is checked against every row. A row runs its reader only when both the
// group and the key match exactly, including case.
constexpr SettingReader kReaders[] = {
    {kAwayAfterMinutesKey, &ReadAwayAfterMinutes},
    {kSyncFolderKey, &ReadSyncFolder},
};

}  // namespace

SettingsRead ParseSettings(std::string_view text, std::u16string_view path) {
    SettingsRead read;
    // A byte order mark is skipped only at the very start, and it does not count as a line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
    std::string group;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        // When no newline is left, the last line is the rest of the text, so a file without a
        // final newline still has its last line read.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // The test runs after Trim, so an indented "  # note" is a comment as well.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A line such as "[sync" leaves the previous group in force, so the keys after it are
            // still read into that group.
            if (line.back() != ']') {
                read.messages.push_back(Message(
                    path, lineNumber, "a group line must end with ']'; the line is skipped"));
                continue;
            }
            // The group name is trimmed, so "[ sync ]" is the group "sync". "[]" gives an empty
            // group, which no reader matches.
            group = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // The line is split at the first '=', so "folder = /a=b" has the key "folder" and the
        // value "/a=b".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            read.messages.push_back(
                Message(path, lineNumber, "expected key = value or [group]; the line is skipped"));
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // A key that no row matches is passed over without a message.
        for (const SettingReader& reader : kReaders) {
            if (group != reader.where.group || key != reader.where.key) continue;
            if (std::optional<std::string> wrong = reader.read(value, read.settings)) {
                read.messages.push_back(Message(path, lineNumber, *wrong));
            }
        }
    }
    Shorten(read.messages, path);
    return read;
}

SettingsRead LoadSettings(IFileSystem& files, const std::u16string& path) {
    std::vector<std::byte> content;
    const FileResult result = files.ReadWholeFile(path, content, kMaxSettingsBytes);
    if (!result.ok()) {
        SettingsRead read;
        // Only a file that is missing or has a bad path stays silent. Any other read failure gives
        // a message, with the file system's reason when it has one. In every failure case the
        // returned settings are the defaults.
        if (result.cause != FileCause::kFileNotFound && result.cause != FileCause::kBadPath) {
            std::u16string message = path + u": could not be read";
            if (!result.reason.empty()) message += u" (" + result.reason + u")";
            message += u"; using the default settings";
            read.messages.push_back(std::move(message));
        }
        return read;
    }
    return ParseSettings(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), path);
}

std::string WithSetting(std::string_view text, std::string_view group, std::string_view key,
                        std::string_view value) {
    // The scan starts after the byte order mark. The result is copied from the text, so the mark
    // is kept.
    const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::size_t firstNewline = text.find('\n');
    // The line ending comes from the first line alone: '\r' before the first '\n' gives "\r\n".
    // Text with no newline at all gives "\n".
    const std::string_view newline =
        firstNewline != std::string_view::npos && firstNewline > 0 && text[firstNewline - 1] == '\r'
            ? "\r\n"
            : "\n";
    std::string current;
    // The value to replace in the key's last line, and where the group's last section ends.
    std::optional<std::pair<std::size_t, std::size_t>> valueAt;
    std::optional<std::size_t> sectionEnd;
    // Groups are tracked as ParseSettings tracks them, an unclosed '[' line included, so the spot
    // found here is the one the parser would read.
    for (std::size_t at = bom; at < text.size();) {
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        const std::size_t next = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
        const std::string_view line = Trim(text.substr(at, lineEnd - at));
        if (!line.empty() && line.front() != '#' && line.front() != ';') {
            if (line.front() == '[') {
                if (line.back() == ']') current = Trim(line.substr(1, line.size() - 2));
            } else if (const auto equals = text.substr(at, lineEnd - at).find('=');
                       equals != std::string_view::npos && current == group &&
                       Trim(text.substr(at, equals)) == key) {
                // For "key =   " followed by a newline, valueStart falls on the newline, past
                // valueEnd, which stops right after '='. The empty range then sits right after '='
                // and the trailing spaces stay behind the new value. A '\r' before the newline is
                // outside the range, so it is kept.
                const std::size_t valueStart = text.find_first_not_of(" \t", at + equals + 1);
                std::size_t valueEnd = text.find_last_not_of(" \t\r", lineEnd - 1) + 1;
                if (valueStart == std::string_view::npos || valueStart > valueEnd) {
                    valueEnd = at + equals + 1;
                    // Each match replaces valueAt, so the key's last line in the group ends up as
                    // the one edited.
                    valueAt.emplace(valueEnd, valueEnd);
                } else {
                    valueAt.emplace(valueStart, valueEnd);
                }
            }
            // Every non-blank, non-comment line of the group moves sectionEnd, its header
            // included. A new key therefore goes after the group's last such line, ahead of any
            // blank or comment lines that follow it.
            if (current == group) sectionEnd = next;
        }
        at = next;
    }

    std::string result(text);
    if (valueAt) {
        // An empty value right after '=' gets the space the added lines have.
        const bool spaceBefore =
            valueAt->first == valueAt->second && text[valueAt->first - 1] == '=';
        result.replace(valueAt->first, valueAt->second - valueAt->first,
                       (spaceBefore ? " " : "") + std::string(value));
        return result;
    }
    std::string lines;
    // When the group is absent, one blank line separates it from the old text: "a\n" becomes
    // "a\n\n[sync]\nfolder = X\n". Empty text becomes just "[sync]\nfolder = X\n".
    if (!sectionEnd) {
        if (!result.empty()) {
            if (!result.ends_with('\n')) result += newline;
            result += newline;
        }
        lines = "[" + std::string(group) + "]" + std::string(newline);
    } else if (*sectionEnd == result.size() && !result.ends_with('\n')) {
        result += newline;
        sectionEnd = result.size();
    }
    lines += std::string(key) + " = " + std::string(value) + std::string(newline);
    result.insert(sectionEnd.value_or(result.size()), lines);
    return result;
}

bool SaveSetting(IFileSystem& files, const std::u16string& path, std::string_view group,
                 std::string_view key, std::string_view value, std::string& error) {
    std::vector<std::byte> content;
    const FileResult read = files.ReadWholeFile(path, content, kMaxSettingsBytes);
    // Any read failure other than a missing file or a bad path stops the save before anything is
    // written.
    if (!read.ok() && read.cause != FileCause::kFileNotFound && read.cause != FileCause::kBadPath) {
        error = ToUtf8(path) + ": could not be read" +
                (read.reason.empty() ? std::string() : " (" + ToUtf8(read.reason) + ")") +
                "; it is left as it is";
        return false;
    }
    if (!read.ok()) content.clear();
    const std::string text =
        WithSetting(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()),
                    group, key, value);
    // The folders from the top down; one that is there, or cannot be made, is passed over, and
    // the write below says what is wrong.
    for (std::size_t cut = path.find(u'/', 1); cut != std::u16string::npos;
         cut = path.find(u'/', cut + 1)) {
        // A '/' right after another '/' is skipped, so "//server/share/..." never asks for "/".
        // Any result of CreateFolder is ignored, and a folder that is really missing shows up as
        // the write's error.
        if (path[cut - 1] != u'/') files.CreateFolder(path.substr(0, cut));
    }
    const FileResult written =
        files.ReplaceWholeFile(path, std::as_bytes(std::span(text.data(), text.size())));
    if (!written.ok()) {
        error = ToUtf8(path) + ": could not be written" +
                (written.reason.empty() ? std::string() : " (" + ToUtf8(written.reason) + ")");
        return false;
    }
    return true;
}

bool SaveAwayAfterMinutes(IFileSystem& files, const std::u16string& path, int minutes,
                          std::string& error) {
    return SaveSetting(files, path, kAwayAfterMinutesKey.group, kAwayAfterMinutesKey.key,
                       std::to_string(minutes), error);
}

std::u16string SettingsPathIn(std::u16string_view configFolder) {
    return std::u16string(configFolder) + u"/vesmar/vesmar.conf";
}

std::optional<std::u16string> SettingsPath(std::string_view xdgConfigHome, std::string_view home) {
    std::string folder;
    if (xdgConfigHome.starts_with('/')) {
        folder = xdgConfigHome;
    } else if (home.starts_with('/')) {
        folder = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder == "/") folder.clear();
    return SettingsPathIn(FromUtf8(folder));
}

}  // namespace vesmar
