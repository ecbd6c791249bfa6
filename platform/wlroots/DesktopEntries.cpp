#include "platform/wlroots/DesktopEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

namespace vesmar {
namespace {

// A real entry is a few kilobytes; translations make big ones a few tens.
constexpr std::size_t kMaxEntryBytes = 256 * 1024;
// Bounds the StartupWMClass search on a system with very many entries.
constexpr std::size_t kMaxEntriesSearched = 4096;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole file, or nothing when it cannot be read or is larger than an entry can be.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kMaxEntryBytes) {
            ::close(fd);
            if (n == 0) return text;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The escapes of a string value: \s \n \t \r \\ (any other backslash stays as it is, which is
// what Exec's own quoting then reads).
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            const char* plain = next == 's'    ? " "
                                : next == 'n'  ? "\n"
                                : next == 't'  ? "\t"
                                : next == 'r'  ? "\r"
                                : next == '\\' ? "\\"
                                               : nullptr;
            if (plain != nullptr) {
                out += plain;
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

struct EntryKeys {
    std::string exec;
    std::string startupWmClass;
    bool hidden = false;
};

// The keys that matter from the [Desktop Entry] group; other groups (actions) are skipped.
EntryKeys ParseEntry(std::string_view text) {
    EntryKeys keys;
    bool inMainGroup = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (key == "Exec") {
            keys.exec = UnescapeValue(value);
        } else if (key == "StartupWMClass") {
            keys.startupWmClass = UnescapeValue(value);
        } else if (key == "Hidden") {
            keys.hidden = value == "true";
        }
    }
    return keys;
}

std::optional<EntryKeys> ReadEntry(const std::string& path) {
    const auto text = ReadSmallFile(path);
    if (!text) return std::nullopt;
    EntryKeys keys = ParseEntry(*text);
    if (keys.hidden) return std::nullopt;
    return keys;
}

// The names of the entries directly in a folder, sorted.
std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name(item->d_name);
        if (name.size() > 8 && name.ends_with(".desktop")) names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The words of an Exec value after the desktop entry quoting rules (double quotes, with \" \` \$
// \\ inside them).
std::vector<std::string> SplitExec(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"') {
                quoted = true;
            } else {
                word += c;
            }
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace

std::vector<std::string> ApplicationFolders(std::string_view dataHome, std::string_view dataDirs,
                                            std::string_view home) {
    std::vector<std::string> folders;
    // Relative paths are invalid in these variables and are ignored, as the rules say.
    if (!dataHome.empty() && dataHome.front() == '/') {
        folders.emplace_back(dataHome);
    } else if (!home.empty()) {
        folders.push_back(std::string(home) + "/.local/share");
    }
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    while (!dataDirs.empty()) {
        const std::size_t end = std::min(dataDirs.find(':'), dataDirs.size());
        const std::string_view dir = dataDirs.substr(0, end);
        if (!dir.empty() && dir.front() == '/') folders.emplace_back(dir);
        dataDirs.remove_prefix(std::min(end + 1, dataDirs.size()));
    }
    for (std::string& folder : folders) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        folder += "/applications";
    }
    return folders;
}

std::string ExecProgram(std::string_view exec) {
    const std::vector<std::string> words = SplitExec(exec);
    std::size_t i = 0;
    if (!words.empty() && BaseName(words[0]) == "env") {
        // env [OPTION]... [NAME=VALUE]... PROGRAM: the options that take a value take the next
        // word with them.
        for (i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w == "-u" || w == "--unset" || w == "-C" || w == "--chdir") {
                ++i;
            } else if (w.starts_with("-") || (w.find('=') != std::string::npos && w[0] != '=')) {
                continue;
            } else {
                break;
            }
        }
    }
    if (i >= words.size()) return {};
    return std::string(BaseName(words[i]));
}

std::string DesktopEntryProgram(const std::vector<std::string>& folders, std::string_view appId) {
    if (appId.empty() || appId.find('/') != std::string_view::npos) return {};

    // An entry hides those of the same name in folders of lower precedence, so the first folder
    // that has the file decides, even when its entry is hidden.
    for (const std::string& name : {std::string(appId), Lowered(appId)}) {
        for (const std::string& folder : folders) {
            const std::string path = folder + "/" + name + ".desktop";
            if (::access(path.c_str(), F_OK) != 0) continue;
            if (const auto keys = ReadEntry(path)) {
                if (std::string program = ExecProgram(keys->exec); !program.empty()) {
                    return program;
                }
            }
            break;
        }
    }

    const std::string wanted = Lowered(appId);
    std::set<std::string> seen;
    std::size_t searched = 0;
    for (const std::string& folder : folders) {
        for (const std::string& name : EntryNames(folder)) {
            if (!seen.insert(name).second) continue;
            if (++searched > kMaxEntriesSearched) return {};
            const auto keys = ReadEntry(folder + "/" + name);
            if (keys && !keys->startupWmClass.empty() && Lowered(keys->startupWmClass) == wanted) {
                if (std::string program = ExecProgram(keys->exec); !program.empty()) {
                    return program;
                }
            }
        }
    }
    return {};
}

}  // namespace vesmar
