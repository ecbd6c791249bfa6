#include "platform/linux/PosixFileSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

// Owns one file descriptor and closes it on every path.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

    // Closes now and reports close(2)'s error, which on some file systems is the first sign
    // that written data did not reach the disk.
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

  private:
    void Reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// Removes a temporary file unless the rename that publishes it has happened.
class TemporaryFileGuard {
  public:
    explicit TemporaryFileGuard(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFileGuard() {
        if (!m_bCommitted) ::unlink(m_path.c_str());
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    void Commit() { m_bCommitted = true; }

  private:
    std::string m_path;
    bool m_bCommitted = false;
};

// What mkostemp makes of the six X: letters and digits.
constexpr char kTemporarySuffix[] = ".XXXXXX";
constexpr std::size_t kTemporaryRandomChars = 6;

bool IsTemporaryRandomPart(std::string_view text) {
    if (text.size() != kTemporaryRandomChars) return false;
    for (const char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

FileResult OpenFailure(FileCause cause) { return {FileResult::Stage::kOpen, cause, {}}; }

FileResult IoFailure(int err, const std::string& path) {
    return {FileResult::Stage::kIO, CauseFromOpenError(err, path),
            FromUtf8(std::system_category().message(err))};
}

// The folder part of path including its last '/', empty for a bare file name.
std::string FolderPrefix(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FolderExists(const std::string& folderPrefix) {
    struct stat info {};
    const std::string folder = folderPrefix.empty() ? std::string(".") : folderPrefix;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A path the system cannot take: empty, or with a zero byte that would cut it short.
bool IsUnusablePath(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

// Takes the exclusive advisory lock that stands in for opening "without sharing". Only a lock
// held by someone else counts as a failure; a file system without lock support (ENOLCK, or
// NFS refusing an exclusive lock on a read-only descriptor) is used unlocked rather than not
// at all.
bool LockHeldElsewhere(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

FileCause CauseFromOpenError(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
            return FolderExists(FolderPrefix(path)) ? FileCause::kFileNotFound
                                                    : FileCause::kBadPath;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
            return FileCause::kBadPath;
        case EMFILE:
        case ENFILE:
            return FileCause::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return FileCause::kAccessDenied;
        case EWOULDBLOCK:
            return FileCause::kSharingViolation;
        case ENOSPC:
        case EDQUOT:
            return FileCause::kDiskFull;
        case EIO:
            return FileCause::kHardIO;
        default:
            return FileCause::kGeneric;
    }
}

FileResult PosixFileSystem::ReadWholeFile(const std::u16string& path,
                                          std::vector<std::byte>& content, std::size_t maxBytes) {
    content.clear();
    const std::string file = ToUtf8(path);
    if (IsUnusablePath(file)) return OpenFailure(FileCause::kBadPath);

    // O_NONBLOCK keeps a FIFO planted under a log file's name from hanging the program.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return OpenFailure(CauseFromOpenError(errno, file));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return OpenFailure(CauseFromOpenError(errno, file));
    if (!S_ISREG(info.st_mode)) return OpenFailure(FileCause::kAccessDenied);
    if (LockHeldElsewhere(fd.get())) return OpenFailure(FileCause::kSharingViolation);

    // The size alone refuses a file too large, unread (a sparse one costs nothing to make). The
    // read never takes more than the size seen here, so one that grows meanwhile costs no more.
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) return IoFailure(EFBIG, file);
    try {
        content.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {  // bad_alloc, or length_error from the vector
        content = {};
        return {FileResult::Stage::kMemory, FileCause::kNone, {}};
    }

    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            content.clear();
            return IoFailure(err, file);
        }
        if (n == 0) break;  // the file shrank after fstat: keep what is there
        done += static_cast<std::size_t>(n);
    }
    content.resize(done);
    return {};
}

FileResult PosixFileSystem::ReplaceWholeFile(const std::u16string& path,
                                             std::span<const std::byte> content) {
    const std::string file = ToUtf8(path);
    if (IsUnusablePath(file)) return OpenFailure(FileCause::kBadPath);
    const std::string folder = FolderPrefix(file);

    // Open the present file (never creating it) to lock it for the whole replacement and to be
    // refused, as the user would expect, when it is write-protected. A missing file is fine as
    // long as its folder exists.
    UniqueFd target(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (target) {
        struct stat info {};
        if (::fstat(target.get(), &info) != 0) return OpenFailure(CauseFromOpenError(errno, file));
        if (!S_ISREG(info.st_mode)) return OpenFailure(FileCause::kAccessDenied);
        if (LockHeldElsewhere(target.get())) return OpenFailure(FileCause::kSharingViolation);
    } else {
        const FileCause cause = CauseFromOpenError(errno, file);
        if (cause != FileCause::kFileNotFound) return OpenFailure(cause);
    }

    // mkostemp creates with O_EXCL and mode 0600: the captions stay private from the start. The
    // lock tells RemoveLeftoverTemporaries that a save is using the file; should that have
    // removed it in the moment before the lock was taken, a fresh name is tried.
    std::string temporary;
    UniqueFd out;
    for (int attempt = 0; attempt < 3 && !out; ++attempt) {
        temporary = folder + "." + file.substr(folder.size()) + kTemporarySuffix;
        UniqueFd created(::mkostemp(temporary.data(), O_CLOEXEC));
        if (!created) return OpenFailure(CauseFromOpenError(errno, temporary));
        struct stat info {};
        if (::flock(created.get(), LOCK_EX) == 0 && ::fstat(created.get(), &info) == 0 &&
            info.st_nlink == 0) {
            continue;  // removed under us: not ours to publish
        }
        out = std::move(created);
    }
    if (!out) return OpenFailure(FileCause::kSharingViolation);
    TemporaryFileGuard guard(temporary);
    // Shares the lock of out (one open file description), and keeps it past out's close until
    // the rename has published the file.
    const UniqueFd lockHolder(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));

    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(out.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoFailure(errno, file);
        }
        if (n == 0) return IoFailure(ENOSPC, file);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(out.get()) != 0) return IoFailure(errno, file);
    if (out.Close() != 0 && errno != EINTR) return IoFailure(errno, file);
    if (::rename(temporary.c_str(), file.c_str()) != 0) return IoFailure(errno, file);
    guard.Commit();

    // Make the rename itself durable; file systems that cannot sync a folder say EINVAL.
    const std::string folderToSync = folder.empty() ? std::string(".") : folder;
    UniqueFd dir(::open(folderToSync.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir && ::fsync(dir.get()) != 0 && errno != EINVAL) return IoFailure(errno, file);
    return {};
}

void PosixFileSystem::CreateFolder(const std::u16string& path) {
    const std::string folder = ToUtf8(path);
    if (!IsUnusablePath(folder)) ::mkdir(folder.c_str(), 0700);
}

std::optional<std::vector<FolderEntry>> PosixFileSystem::ListFolder(const std::u16string& path) {
    const std::string folder = ToUtf8(path);
    if (IsUnusablePath(folder)) return std::nullopt;
    UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) return std::nullopt;
    DIR* dir = ::fdopendir(::fcntl(dirFd.get(), F_DUPFD_CLOEXEC, 0));
    if (dir == nullptr) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(dirFd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        entries.push_back({FromUtf8(name), isFolder});
    }
    ::closedir(dir);
    return entries;
}

int PosixFileSystem::RemoveLeftoverTemporaries(
    const std::u16string& folder, const std::function<bool(std::u16string_view)>& isOwnFile) {
    const std::string path = ToUtf8(folder);
    if (IsUnusablePath(path)) return 0;
    UniqueFd dirFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) return 0;
    // fdopendir takes its own descriptor, so the one used for the *at calls stays apart.
    DIR* dir = ::fdopendir(::fcntl(dirFd.get(), F_DUPFD_CLOEXEC, 0));
    if (dir == nullptr) return 0;

    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // "." + file name + "." + six random characters.
        const std::size_t suffix = sizeof kTemporarySuffix - 1;
        if (name.size() <= 1 + suffix || name.front() != '.') continue;
        if (name[name.size() - suffix] != '.') continue;
        if (!IsTemporaryRandomPart(name.substr(name.size() - kTemporaryRandomChars))) continue;
        if (!isOwnFile(FromUtf8(name.substr(1, name.size() - 1 - suffix)))) continue;

        const std::string file(name);
        UniqueFd fd(::openat(dirFd.get(), file.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) continue;
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid()) {
            continue;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save holds it
        // Remove the file that was checked, not whatever the name may point to by now.
        struct stat named {};
        if (::fstatat(dirFd.get(), file.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            continue;
        }
        if (::unlinkat(dirFd.get(), file.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

FileResult PosixFileSystem::AppendToFile(const std::u16string& path,
                                         std::span<const std::byte> content,
                                         std::optional<std::uint64_t> cutTo,
                                         const std::optional<FileMark>& expected,
                                         FileMark* marked) {
    const std::string target = ToUtf8(path);
    if (IsUnusablePath(target)) return OpenFailure(FileCause::kBadPath);
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of hanging the program.
    // A file this program goes on with is never created afresh: a missing one is new news.
    const int create = expected ? 0 : O_CREAT;
    UniqueFd fd(::open(
        target.c_str(),
        O_WRONLY | create | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600));
    // ENXIO: a FIFO without a reader, refused as any other file that is not a regular one.
    if (!fd)
        return OpenFailure(errno == ENXIO ? FileCause::kAccessDenied
                                          : CauseFromOpenError(errno, target));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return IoFailure(errno, target);
    if (!S_ISREG(info.st_mode)) return OpenFailure(FileCause::kAccessDenied);
    if (LockHeldElsewhere(fd.get())) return OpenFailure(FileCause::kSharingViolation);
    if (expected) {
        // Read again under the lock: the size may have changed while it was taken.
        if (::fstat(fd.get(), &info) != 0) return IoFailure(errno, target);
        const FileMark found{static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino),
                             static_cast<std::uint64_t>(info.st_size)};
        if (found != *expected) return OpenFailure(FileCause::kInvalidFile);
    }
    if (cutTo && ::ftruncate(fd.get(), static_cast<off_t>(*cutTo)) != 0) {
        return IoFailure(errno, target);
    }
    const std::byte* next = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return IoFailure(errno, target);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    if (marked) {
        if (::fstat(fd.get(), &info) != 0) return IoFailure(errno, target);
        *marked = FileMark{static_cast<std::uint64_t>(info.st_dev),
                           static_cast<std::uint64_t>(info.st_ino),
                           static_cast<std::uint64_t>(info.st_size)};
    }
    if (fd.Close() != 0) return IoFailure(errno, target);
    return {};
}

FileResult PosixFileSystem::RenameWithoutReplacing(const std::u16string& from,
                                                   const std::u16string& to) {
    const std::string source = ToUtf8(from);
    const std::string target = ToUtf8(to);
    if (IsUnusablePath(source) || IsUnusablePath(target)) return OpenFailure(FileCause::kBadPath);
    // A hard link fails when to exists and never follows a link at from; then from goes.
    if (::link(source.c_str(), target.c_str()) != 0)
        return OpenFailure(CauseFromOpenError(errno, target));
    if (::unlink(source.c_str()) != 0) return IoFailure(errno, source);
    return {};
}

}  // namespace vesmar
