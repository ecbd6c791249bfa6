#include "platform/linux/XdgUserFolders.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";
constexpr std::string_view kHomeVariable = "$HOME";

std::string_view TrimLeft(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Drops trailing '/' but keeps the root folder "/" itself.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder named by one line, or nothing when the line is not a valid documents entry.
std::optional<std::string> ParseLine(std::string_view line, std::string_view home) {
    line = TrimLeft(line);
    if (!line.starts_with(kDocumentsKey)) return std::nullopt;
    line = TrimLeft(line.substr(kDocumentsKey.size()));
    if (!line.starts_with('=')) return std::nullopt;
    line = TrimLeft(line.substr(1));
    if (!line.starts_with('"')) return std::nullopt;
    line.remove_prefix(1);
    const auto closing = line.rfind('"');
    if (closing == std::string_view::npos) return std::nullopt;
    line = line.substr(0, closing);

    std::string folder;
    if (line.starts_with(kHomeVariable)) {
        line.remove_prefix(kHomeVariable.size());
        if (!line.empty() && line.front() != '/') return std::nullopt;  // $HOMEWORK is no $HOME
        folder = home;
        if (folder.ends_with('/') && !line.empty()) line.remove_prefix(1);
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        folder += line[i];
    }
    if (folder.empty()) return std::nullopt;
    return WithoutTrailingSlash(std::move(folder));
}

std::string EnvironmentValue(const char* name) {
    const char* value = ::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::optional<std::string> ParseXdgDocumentsDir(std::string_view fileText, std::string_view home) {
    std::optional<std::string> found;
    while (!fileText.empty()) {
        const auto end = fileText.find('\n');
        const std::string_view line = fileText.substr(0, end);
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        if (auto folder = ParseLine(line, home)) found = std::move(folder);
    }
    return found;
}

std::optional<std::u16string> XdgUserFolders::DocumentsFolder() const {
    const std::string home = EnvironmentValue("HOME");
    if (home.empty()) return std::nullopt;

    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
    if (!configHome.starts_with('/')) configHome = home + "/.config";
    std::ifstream file(configHome + "/user-dirs.dirs", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (auto folder = ParseXdgDocumentsDir(text, home)) return FromUtf8(*folder);
    return FromUtf8(home + (home.ends_with('/') ? "Documents" : "/Documents"));
}

std::u16string XdgUserFolders::ExecutableFolder() const {
    std::string target(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(n));
    const auto slash = target.rfind('/');
    if (slash == std::string::npos) return {};
    return FromUtf8(target.substr(0, slash + 1));
}

}  // namespace vesmar
