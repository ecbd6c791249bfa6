/*
 * Writes files so that no symbolic link or existing entry at the final name is ever opened for
 * writing. ReplaceFileNoFollow opens the folder once and checks its owner and permissions through
 * FolderRisk. It then creates a hidden, randomly named sibling with O_EXCL and O_NOFOLLOW, writes
 * it, sets its mode, flushes and closes it, and renames it over the name. CreateExclusiveFile only
 * creates and fills a new random name. Both resolve every name through the folder descriptor, and
 * Descriptor closes what is still open on each early return.
 */
#include "platform/linux/NoFollowWrite.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vesmar {
namespace {

// Only EEXIST leads to another name; any other open error ends the loop at once.
constexpr int kNameAttempts = 8;

// Closes its descriptor on every path.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    // close(2)'s own result: on some file systems the first sign that data did not arrive.
    int Close() {
        const int result = ::close(m_fd);
        // Setting -1 keeps the destructor from closing the same number again, which by then could
        // belong to another open file.
        m_fd = -1;
        return result;
    }

  private:
    int m_fd;
};

std::string Failure(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// 16 hexadecimal digits from the kernel's random source: a name nobody can plant in advance.
std::string RandomPart() {
    std::uint64_t value = 0;
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop fills the rest and retries on
    // EINTR. Another error or a zero return stops it, leaving the remaining bytes of value as they
    // were.
    while (got < sizeof value) {
        const ssize_t n = ::getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    char text[17];
    // Zero padding keeps the length fixed: 0x2a becomes "000000000000002a", 16 digits plus the NUL
    // in 17 bytes.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// write may take only part of the text, so remove_prefix drops what it took and the loop goes on.
// A zero return sets no errno and is reported as ENOSPC. err is set only when false is returned.
bool WriteAll(int fd, std::string_view content, int& err) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates name in the folder dirFd, refusing to follow or reuse anything already there.
int CreateNew(int dirFd, const std::string& name, mode_t mode) {
    // O_EXCL makes the call fail with EEXIST when any entry has the name, a dangling link
    // included. The mode is further reduced by the umask.
    return ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
}

// Why another user could swap or replace what is written in the folder, or the empty text.
std::string FolderRisk(int dirFd, const std::string& folder) {
    struct stat info {};
    if (::fstat(dirFd, &info) != 0) return Failure(folder, errno);
    // The folder is accepted when the effective user or root (uid 0) owns it.
    if (info.st_uid != ::geteuid() && info.st_uid != 0) return folder + " belongs to another user";
    // Without the sticky bit, any user could rename or delete entries in a world-writable folder.
    if ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) {
        return folder + " is writable by every user";
    }
    return {};
}

}  // namespace

bool ReplaceFileNoFollow(const std::string& path, std::string_view content, mode_t mode,
                         std::string& error) {
    // "a/b/c.txt" gives folder "a/b" and name "c.txt"; "/x" gives "/" and "x"; "x" gives "." and
    // "x"; "a/" gives an empty name, refused below.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        error = path + " is not a file name";
        return false;
    }
    // Every later call goes through this descriptor, so the names resolve inside the folder that
    // FolderRisk checked.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        error = Failure(folder, errno);
        return false;
    }
    if (std::string risk = FolderRisk(dir.get(), folder); !risk.empty()) {
        error = path + ": " + risk;
        return false;
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        // For name "log.txt" this gives ".log.txt." followed by 16 hex digits, a hidden sibling in
        // the same folder, so the rename stays within one file system.
        temporary = "." + name + "." + RandomPart();
        // Mode 0600 keeps the content private until fchmod applies the requested mode.
        fd = CreateNew(dir.get(), temporary, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    // errno still comes from the last openat: EEXIST after every attempt collided, or the error
    // that ended the loop.
    if (fd < 0) {
        error = Failure(path, errno);
        return false;
    }
    Descriptor out(fd);
    int err = 0;
    bool written = WriteAll(out.get(), content, err);
    // The comma expression records errno and clears written, so each later step is skipped.
    if (written && ::fchmod(out.get(), mode) != 0) written = (err = errno, false);
    if (written && ::fsync(out.get()) != 0) written = (err = errno, false);
    // EINTR from close counts as success, because Linux releases the descriptor either way.
    if (written && out.Close() != 0 && errno != EINTR) written = (err = errno, false);
    // rename replaces whatever has the name, a planted link included, and never writes through.
    if (written && ::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) {
        written = (err = errno, false);
    }
    if (!written) {
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        error = Failure(path, err);
        return false;
    }
    ::fsync(dir.get());
    return true;
}

bool CreateExclusiveFile(const std::string& folder, std::string_view prefix,
                         std::string_view suffix, std::string_view content, std::string& path,
                         std::string& error) {
    // O_NOFOLLOW refuses a folder whose last path part is a symbolic link (ELOOP).
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0) {
        error = Failure(folder, errno);
        return false;
    }
    std::string name;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        // With prefix "cap-" and suffix ".txt" this gives "cap-", 16 hex digits and ".txt".
        name = std::string(prefix) + RandomPart() + std::string(suffix);
        fd = CreateNew(dir.get(), name, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = Failure(folder + "/" + name, errno);
        return false;
    }
    Descriptor out(fd);
    int err = 0;
    // Close runs only after a full write, and err takes errno only when Close fails. If WriteAll
    // fails, the file is unlinked while still open, and out's destructor closes it.
    if (!WriteAll(out.get(), content, err) || (out.Close() != 0 && (err = errno) != EINTR)) {
        ::unlinkat(dir.get(), name.c_str(), 0);
        error = Failure(folder + "/" + name, err);
        return false;
    }
    path = folder + "/" + name;
    return true;
}

}  // namespace vesmar
