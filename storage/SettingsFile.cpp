/*
 * Turns the settings file into a Settings value and a list of messages. LoadSettings reads the
 * bytes through IFileSystem with a size cap and passes them to ParseSettings. ParseSettings walks
 * the text one line at a time, remembers the current [group], and acts only on away_after_minutes
 * inside [recording]. SettingsPath works out where the file lives from two environment values and
 * does not depend on the other functions.
 */
#include "storage/SettingsFile.h"

#include <charconv>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

// A settings file is a few lines; anything larger is not one.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Strips spaces, tabs and carriage returns from both ends, so CRLF line endings and indented lines
// read the same. "  a \r" gives "a", and a line made only of these characters gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::u16string Message(std::u16string_view path, std::size_t line, std::string_view what) {
    std::u16string message(path);
    message += u':';
    message += FromUtf8(std::to_string(line));
    message += u": ";
    message += FromUtf8(what);
    return message;
}

// A whole number of minutes from 0 to 60 in plain digits, or nothing.
std::optional<int> ParseMinutes(std::string_view value) {
    if (value.empty() || value.size() > 4) return std::nullopt;
    int minutes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), minutes);
    // from_chars must use up the whole value. "5m" stops after the 5, so it is refused instead of
    // being read as 5.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    // from_chars accepts a leading '-', so "-0" would parse as 0. This check refuses it along with
    // every negative number.
    if (value.front() == '-' || minutes < 0 || minutes > kMaxAwayAfterMinutes) return std::nullopt;
    return minutes;
}

}  // namespace

SettingsRead ParseSettings(std::string_view text, std::u16string_view path) {
    SettingsRead read;
    // Without this, a UTF-8 byte order mark would stick to the first group or key name.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
    std::string group;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        // The last line may have no '\n', and then the rest of the text is taken. A final '\n'
        // ends the loop without counting an extra empty line, so the line numbers stay those an
        // editor shows.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A broken group line leaves the previous group in force for the lines that follow it.
            if (line.back() != ']') {
                read.messages.push_back(Message(
                    path, lineNumber, "a group line must end with ']'; the line is skipped"));
                continue;
            }
            group = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            read.messages.push_back(
                Message(path, lineNumber, "expected key = value or [group]; the line is skipped"));
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // Matching is case-sensitive and happens only inside [recording]. The same key in another
        // group, or before any group, is ignored.
        if (group == "recording" && key == "away_after_minutes") {
            if (const std::optional<int> minutes = ParseMinutes(value)) {
                read.settings.awayAfterMinutes = *minutes;
            } else {
                // A bad value resets the setting to the default even when an earlier line gave a
                // valid one, which keeps the rule that the last value wins.
                read.settings.awayAfterMinutes = kDefaultAwayAfterMinutes;
                read.messages.push_back(Message(
                    path, lineNumber,
                    "away_after_minutes must be a whole number of minutes from 1 to 60, or 0 "
                    "for never away, not \"" +
                        std::string(value) + "\"; using " +
                        std::to_string(kDefaultAwayAfterMinutes)));
            }
        }
    }
    return read;
}

SettingsRead LoadSettings(IFileSystem& files, const std::u16string& path) {
    std::vector<std::byte> content;
    const FileResult result = files.ReadWholeFile(path, content, kMaxSettingsBytes);
    if (!result.ok()) {
        SettingsRead read;
        // A missing file or an unusable path is the normal first-run case and stays silent. Any
        // other failure is reported.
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
    return FromUtf8(folder + "/vesmar/vesmar.conf");
}

}  // namespace vesmar
