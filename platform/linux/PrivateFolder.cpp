/*
 * Finds a folder for runtime files that only the effective user can reach. XDG_RUNTIME_DIR is used
 * when it is absolute and IsPrivateFolder accepts it. Otherwise <cache>/vesmar is created, or
 * narrowed to 0700, by MakeOwnFolder. Under it goes a per-host folder from ChooseRuntimeFolder, or
 * a fresh mkdtemp folder from MakeTemporaryPrivateFolder. Each result is a PrivateFolder holding
 * the path, a note when the fallback was used, or an error text with an empty path.
 */
#include "platform/linux/PrivateFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vesmar {
namespace {

std::string ErrorText(int err) { return std::strerror(err); }

std::string ModeText(mode_t mode) {
    char text[16];
    // Keeps the permission bits together with setuid, setgid and sticky, so a folder with mode
    // 040755 gives "0755".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Creates every missing folder on the way to path (new ones with mode 0700); the folders that
// exist are left as they are.
void MakeFolders(const std::string& path) {
    // Searching from 1 skips the leading '/', so "/a/b/c" makes "/a", then "/a/b", then "/a/b/c".
    // mkdir errors such as EEXIST are ignored, because the open and fstat that follow judge what
    // is really there.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(path.c_str(), 0700);
}

// Makes path a folder of the user's own: created with mode 0700 when missing, its mode narrowed
// to 0700 when it is the user's but open to others. A link, a file or another user's folder is
// not touched. Empty text when it is fit for use, else why not.
std::string MakeOwnFolder(const std::string& path) {
    MakeFolders(path);
    // With O_NOFOLLOW and O_DIRECTORY, a link or a file at path fails to open, so the later fchmod
    // can reach only a real folder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return path + ": " + ErrorText(errno);
    struct stat info {};
    std::string why;
    if (::fstat(fd, &info) != 0) {
        why = path + ": " + ErrorText(errno);
    } else if (info.st_uid != ::geteuid()) {
        why = path + " belongs to another user";
    } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        why = path + " is open to other users and its mode cannot be changed: " + ErrorText(errno);
    }
    ::close(fd);
    return why;
}

// A host name fit for a file name: letters, digits, '.', '-' and '_' only.
std::string HostPart() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps a final NUL even when the name is cut short.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    std::string host(name);
    for (char& c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        // Every other byte, '_' and each byte of a non-ASCII letter included, becomes '_', so "my
        // host" gives "my_host".
        if (!plain) c = '_';
    }
    return host;
}

std::string Environment(const char* name) {
    const char* value = ::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Why the session's runtime folder cannot be used, or the empty text when it can.
std::string RuntimeFolderProblem(const std::string& runtimeDir) {
    if (runtimeDir.empty()) return "XDG_RUNTIME_DIR is not set";
    if (runtimeDir.front() != '/') return "XDG_RUNTIME_DIR is not an absolute path";
    std::string why;
    if (IsPrivateFolder(runtimeDir, why)) return {};
    return "XDG_RUNTIME_DIR " + why;
}

}  // namespace

bool IsPrivateFolder(const std::string& path, std::string& why) {
    struct stat info {};
    if (path.empty()) {
        why = "is empty";
    } else if (::lstat(path.c_str(), &info) != 0) {
        why = path + ": " + ErrorText(errno);
    } else if (S_ISLNK(info.st_mode)) {
        why = path + " is a symbolic link";
    } else if (!S_ISDIR(info.st_mode)) {
        why = path + " is not a folder";
    } else if (info.st_uid != ::geteuid()) {
        why = path + " belongs to another user";
    } else if ((info.st_mode & 077) != 0) {
        why = path + " is open to other users (mode " + ModeText(info.st_mode) + ")";
    } else {
        return true;
    }
    return false;
}

std::string UserCacheFolder() {
    const std::string cache = Environment("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, as is a relative HOME below; then the password
    // database is consulted.
    if (!cache.empty() && cache.front() == '/') return WithoutTrailingSlashes(cache);
    std::string home = Environment("HOME");
    if (home.empty() || home.front() != '/') {
        const passwd* entry = ::getpwuid(::geteuid());
        home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
    }
    // An empty result makes the callers report that there is no home folder.
    if (home.empty() || home.front() != '/') return {};
    return WithoutTrailingSlashes(home) + "/.cache";
}

PrivateFolder ChooseRuntimeFolder(const std::string& runtimeDir, const std::string& cacheFolder) {
    const std::string runtime = WithoutTrailingSlashes(runtimeDir);
    const std::string problem = RuntimeFolderProblem(runtime);
    // The note and the error stay empty when the session folder is fit.
    if (problem.empty()) return {runtime, {}, {}};
    if (cacheFolder.empty() || cacheFolder.front() != '/') {
        return {{}, {}, problem + ", and there is no home folder for a private one"};
    }
    const std::string own = cacheFolder + "/vesmar";
    const std::string folder = own + "/runtime-" + HostPart();
    // The shared parent is checked first, so a parent owned by another user stops the process
    // before the host folder is made inside it.
    std::string why = MakeOwnFolder(own);
    if (why.empty()) why = MakeOwnFolder(folder);
    if (!why.empty()) return {{}, {}, problem + ", and no private folder could be made: " + why};
    return {folder, problem + "; using the private folder " + folder + " instead", {}};
}

PrivateFolder UserRuntimeFolder() {
    // The fallback path is computed even when XDG_RUNTIME_DIR turns out to be fit.
    return ChooseRuntimeFolder(Environment("XDG_RUNTIME_DIR"), UserCacheFolder());
}

PrivateFolder MakeTemporaryPrivateFolder(const std::string& runtimeDir,
                                         const std::string& cacheFolder,
                                         const std::string& prefix) {
    const std::string runtime = WithoutTrailingSlashes(runtimeDir);
    const std::string problem = RuntimeFolderProblem(runtime);
    std::string base = runtime;
    if (!problem.empty()) {
        if (cacheFolder.empty() || cacheFolder.front() != '/') {
            return {{}, {}, problem + ", and there is no home folder for a private one"};
        }
        base = cacheFolder + "/vesmar";
        // When the runtime folder is fit, it was already checked by RuntimeFolderProblem and is
        // used as the base unchanged.
        if (const std::string why = MakeOwnFolder(base); !why.empty()) {
            return {{}, {}, problem + ", and no private folder could be made: " + why};
        }
    }
    std::string path = base + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X with random characters and creates the folder with mode 0700,
    // failing rather than reusing an existing name.
    if (::mkdtemp(path.data()) == nullptr) {
        return {{}, {}, "cannot make a private folder in " + base + ": " + ErrorText(errno)};
    }
    std::string note;
    // A note is added only when the cache fallback was used.
    if (!problem.empty()) note = problem + "; using the private folder " + path + " instead";
    return {path, note, {}};
}

}  // namespace vesmar
