#include "platform/linux/XdgAutostart.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/TextConversion.h"
#include "platform/linux/NoFollowWrite.h"

namespace vesmar {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The home folder without a trailing '/', or "/" when HOME is empty.
std::string HomeFolder() {
    std::string home = Variable("HOME");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home.empty() ? "/" : home;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Creates folder and the folders above it that are missing.
bool MakeFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

Status Failure(const std::string& what, const std::string& path, int err) {
    return Error{what + " " + path + ": " + std::strerror(err)};
}

}  // namespace

std::string XdgAutostart::EntryPath() {
    std::string config = Variable("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = HomeFolder() + "/.config";
    return config + "/autostart/vesmar.desktop";
}

bool XdgAutostart::IsEnabled() {
    struct stat info {};
    return ::stat(EntryPath().c_str(), &info) == 0;
}

std::string XdgAutostart::QuoteExecArgument(const std::string& program) {
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The key's value is itself a string whose own escapes come first: a backslash is written
    // twice, and a literal percent sign as %%.
    std::string escaped;
    for (const char c : quoted) {
        if (c == '\\' || c == '%') escaped += c;
        escaped += c;
    }
    return escaped;
}

std::string XdgAutostart::EntryText(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vesmar\n"
           "Comment=Records how long you spend in each window and program\n"
           "Exec=" +
           QuoteExecArgument(program) +
           " --minimized\n"
           "Icon=vesmar\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Status XdgAutostart::Enable(const std::u16string& program) {
    const std::string path = EntryPath();
    if (!MakeFolders(FolderOf(path))) return Error{"Could not create the folder " + FolderOf(path)};
    // A link planted in the entry's place is replaced, not written through.
    std::string error;
    if (!ReplaceFileNoFollow(path, EntryText(ToUtf8(program)), 0644, error)) {
        return Error{"Could not write " + error};
    }
    return {};
}

Status XdgAutostart::Disable() {
    const std::string path = EntryPath();
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return Failure("Could not remove", path, errno);
}

}  // namespace vesmar
