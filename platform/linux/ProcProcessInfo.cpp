#include "platform/linux/ProcProcessInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

// The kernel refuses a link text longer than PATH_MAX, its terminating zero included.
constexpr std::size_t kMaxLinkBytes = 4096;

// True when path names the very file that link points at.
bool SameFile(const std::string& path, const std::string& link) {
    struct stat named {
    }, running{};
    return ::stat(path.c_str(), &named) == 0 && ::stat(link.c_str(), &running) == 0 &&
           named.st_dev == running.st_dev && named.st_ino == running.st_ino;
}

}  // namespace

std::string ExecutableLinkBaseName(const std::string& processDir) {
    const std::string link = processDir + "/exe";

    char target[kMaxLinkBytes];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    std::string_view path(target, static_cast<std::size_t>(length));

    // A file may really be named "x (deleted)"; the suffix is the kernel's when that name does
    // not lead to the running image.
    if (path.ends_with(kDeletedSuffix) && !SameFile(std::string(path), link)) {
        path.remove_suffix(kDeletedSuffix.size());
    }

    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return std::string(path);
}

std::u16string ProcProcessInfo::ExecutableBaseName(ProcessId pid) {
    if (pid == 0) return {};
    std::u16string name = FromUtf8(ExecutableLinkBaseName("/proc/" + std::to_string(pid)));
    if (name.size() > kMaxBaseNameUnits) name.resize(kMaxBaseNameUnits);
    return name;
}

}  // namespace vesmar
