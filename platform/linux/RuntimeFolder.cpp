#include "platform/linux/RuntimeFolder.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace vesmar {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string UserName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : std::to_string(uid);
}

// Makes the folder, or checks that it is the user's own: a real folder (not a link), owned by the
// user, with access for the user only. Empty when it is; why not otherwise.
std::string WhyNotPrivate(const std::string& folder, uid_t uid) {
    if (::mkdir(folder.c_str(), 0700) == 0) return {};
    if (errno != EEXIST) return std::string("cannot be made: ") + std::strerror(errno);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "is not a folder";
    if (info.st_uid != uid) return "belongs to another user";
    if ((info.st_mode & 0777) != 0700) return "is open to other users (mode is not 0700)";
    return {};
}

}  // namespace

Result<std::string> LinuxRuntimeFolder() {
    const uid_t uid = ::geteuid();
    std::string folder = Variable("XDG_RUNTIME_DIR");
    if (folder.empty()) {
        std::string temporary = Variable("TMPDIR");
        while (temporary.size() > 1 && temporary.back() == '/') temporary.pop_back();
        if (temporary.empty()) temporary = "/tmp";
        folder = temporary + "/runtime-" + UserName(uid);
    }
    const std::string why = WhyNotPrivate(folder, uid);
    if (!why.empty()) return Error{"the runtime folder " + folder + " " + why};
    return folder;
}

}  // namespace vesmar
