#include "platform/windows/WindowsFileSystem.h"

#include <random>

#include "platform/windows/WideText.h"

namespace vesmar {
namespace {

constexpr std::size_t kTemporaryRandomChars = 6;
// Largest piece one ReadFile or WriteFile call moves.
constexpr std::size_t kMaxChunk = 1u << 30;

FileResult OpenFailure(FileCause cause) { return {FileResult::Stage::kOpen, cause, {}}; }
FileResult OpenFailure(DWORD error) { return OpenFailure(CauseFromWin32Error(error)); }

FileResult IoFailure(DWORD error) {
    return {FileResult::Stage::kIO, CauseFromWin32Error(error), SystemErrorText(error)};
}

// A path the system cannot take: empty, or with a zero unit that would cut it short.
bool IsUnusablePath(std::u16string_view path) {
    return path.empty() || path.find(u'\0') != std::u16string_view::npos;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The folder part of path including its last separator, empty for a bare file name.
std::u16string FolderPrefix(const std::u16string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return path.substr(0, i);
    }
    return {};
}

bool IsTemporaryRandomPart(std::u16string_view text) {
    if (text.size() != kTemporaryRandomChars) return false;
    for (const char16_t c : text) {
        const bool alnum =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum) return false;
    }
    return true;
}

std::u16string RandomPart() {
    static constexpr char16_t kLetters[] =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kLetters) - 2);
    std::u16string part(kTemporaryRandomChars, u'0');
    for (char16_t& c : part) c = kLetters[pick(generator)];
    return part;
}

// Marks the file behind handle for deletion when its last handle closes.
bool DeleteByHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != FALSE;
}

// Removes a temporary file through its own handle unless the rename that publishes it happened.
class TemporaryFileGuard {
  public:
    explicit TemporaryFileGuard(UniqueHandle& file) : m_file(file) {}
    ~TemporaryFileGuard() {
        if (!m_bCommitted && m_file) DeleteByHandle(m_file.get());
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    void Commit() { m_bCommitted = true; }

  private:
    UniqueHandle& m_file;
    bool m_bCommitted = false;
};

// Renames the open file to target, replacing a file there. POSIX semantics (Windows 10 1709
// and later) also replace a target that a reader holds open with delete sharing; where the
// system does not know them, the classic rename is used.
bool RenameOver(HANDLE file, const std::wstring& target) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    const std::size_t size = sizeof(FILE_RENAME_INFO) + nameBytes;
    std::vector<std::byte> buffer(size);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(target.begin(), target.end(), info->FileName);

    constexpr DWORD kReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
    constexpr DWORD kPosixSemantics = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
    constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);  // FileRenameInfoEx
    info->Flags = kReplaceIfExists | kPosixSemantics;
    if (::SetFileInformationByHandle(file, kRenameInfoEx, info, static_cast<DWORD>(size)))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_INVALID_FUNCTION && error != ERROR_CALL_NOT_IMPLEMENTED) {
        return false;
    }
    info->Flags = 0;
    info->ReplaceIfExists = TRUE;
    return ::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(size)) !=
           FALSE;
}

bool WriteAll(HANDLE file, std::span<const std::byte> content, DWORD& error) {
    std::size_t done = 0;
    while (done < content.size()) {
        const auto chunk = static_cast<DWORD>(std::min(content.size() - done, kMaxChunk));
        DWORD written = 0;
        if (!::WriteFile(file, content.data() + done, chunk, &written, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (written == 0) {
            error = ERROR_DISK_FULL;
            return false;
        }
        done += written;
    }
    return true;
}

// Whether the open file is a plain file: not a folder, a device or a link.
bool IsPlainFile(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

FileCause CauseFromWin32Error(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return FileCause::kFileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_DIRECTORY:
            return FileCause::kBadPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return FileCause::kTooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_FILE_READ_ONLY:
        case ERROR_CANNOT_MAKE:
            return FileCause::kAccessDenied;
        case ERROR_INVALID_HANDLE:
            return FileCause::kInvalidFile;
        case ERROR_CURRENT_DIRECTORY:
            return FileCause::kRemoveCurrentDir;
        case ERROR_SEEK:
        case ERROR_NEGATIVE_SEEK:
            return FileCause::kBadSeek;
        case ERROR_CRC:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
            return FileCause::kHardIO;
        case ERROR_SHARING_VIOLATION:
            return FileCause::kSharingViolation;
        case ERROR_LOCK_VIOLATION:
            return FileCause::kLockViolation;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return FileCause::kDiskFull;
        case ERROR_HANDLE_EOF:
            return FileCause::kEndOfFile;
        default:
            return FileCause::kGeneric;
    }
}

FileResult WindowsFileSystem::ReadWholeFile(const std::u16string& path,
                                            std::vector<std::byte>& content, std::size_t maxBytes) {
    content.clear();
    if (IsUnusablePath(path)) return OpenFailure(FileCause::kBadPath);
    UniqueHandle file(::CreateFileW(ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return OpenFailure(::GetLastError());
    if (!IsPlainFile(file.get())) return OpenFailure(FileCause::kAccessDenied);

    // The size alone refuses a file too large, unread. The read never takes more than the size
    // seen here.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return OpenFailure(::GetLastError());
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        return IoFailure(ERROR_FILE_TOO_LARGE);
    try {
        content.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::exception&) {  // bad_alloc, or length_error from the vector
        content = {};
        return {FileResult::Stage::kMemory, FileCause::kNone, {}};
    }

    std::size_t done = 0;
    while (done < content.size()) {
        const auto chunk = static_cast<DWORD>(std::min(content.size() - done, kMaxChunk));
        DWORD read = 0;
        if (!::ReadFile(file.get(), content.data() + done, chunk, &read, nullptr)) {
            const DWORD error = ::GetLastError();
            content.clear();
            return IoFailure(error);
        }
        if (read == 0) break;  // the file shrank: keep what is there
        done += read;
    }
    content.resize(done);
    return {};
}

FileResult WindowsFileSystem::ReplaceWholeFile(const std::u16string& path,
                                               std::span<const std::byte> content) {
    if (IsUnusablePath(path)) return OpenFailure(FileCause::kBadPath);
    const std::u16string folder = FolderPrefix(path);
    const std::wstring target = ToWide(path);

    // The present file, never created here: refused when another program holds it or it is
    // write-protected. A missing file is fine as long as its folder exists.
    UniqueHandle old(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (old) {
        if (!IsPlainFile(old.get())) return OpenFailure(FileCause::kAccessDenied);
    } else {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return OpenFailure(error);
    }

    // The temporary is created new (never an existing file) and held without sharing until the
    // rename; a name taken by chance is tried again.
    UniqueHandle out;
    for (int attempt = 0; attempt < 3 && !out; ++attempt) {
        const std::u16string temporary =
            folder + u"." + path.substr(folder.size()) + u"." + RandomPart();
        out.Reset(::CreateFileW(ToWide(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out && ::GetLastError() != ERROR_FILE_EXISTS) return OpenFailure(::GetLastError());
    }
    if (!out) return OpenFailure(FileCause::kSharingViolation);
    TemporaryFileGuard guard(out);

    DWORD error = ERROR_SUCCESS;
    if (!WriteAll(out.get(), content, error)) return IoFailure(error);
    if (!::FlushFileBuffers(out.get())) return IoFailure(::GetLastError());
    old.Reset();
    if (!RenameOver(out.get(), target)) return IoFailure(::GetLastError());
    guard.Commit();
    return {};
}

void WindowsFileSystem::CreateFolder(const std::u16string& path) {
    // The new folder takes its access rules from its parent: under the user's profile, the user's
    // own.
    if (!IsUnusablePath(path)) ::CreateDirectoryW(ToWide(path).c_str(), nullptr);
}

std::optional<std::vector<FolderEntry>> WindowsFileSystem::ListFolder(const std::u16string& path) {
    if (IsUnusablePath(path)) return std::nullopt;
    std::u16string prefix = path;
    if (!IsSeparator(prefix.back())) prefix += u'/';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(ToWide(prefix + u"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<FolderEntry> entries;
    do {
        const std::u16string name = FromWide(found.cFileName);
        if (name == u"." || name == u"..") continue;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        entries.push_back({name, isFolder});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

int WindowsFileSystem::RemoveLeftoverTemporaries(
    const std::u16string& folder, const std::function<bool(std::u16string_view)>& isOwnFile) {
    if (IsUnusablePath(folder)) return 0;
    std::u16string prefix = folder;
    if (!IsSeparator(prefix.back())) prefix += u'/';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(ToWide(prefix + u"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;

    int removed = 0;
    do {
        const std::u16string name = FromWide(found.cFileName);
        // "." + file name + "." + six random characters.
        const std::size_t suffix = 1 + kTemporaryRandomChars;
        if (name.size() <= 1 + suffix || name.front() != u'.') continue;
        if (name[name.size() - suffix] != u'.') continue;
        if (!IsTemporaryRandomPart(std::u16string_view(name).substr(name.size() - suffix + 1)))
            continue;
        if (!isOwnFile(std::u16string_view(name).substr(1, name.size() - 1 - suffix))) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;

        // A running save holds its temporary without sharing, so this open fails for it.
        UniqueHandle file(::CreateFileW(ToWide(prefix + name).c_str(), DELETE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file || !IsPlainFile(file.get())) continue;
        if (DeleteByHandle(file.get())) ++removed;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return removed;
}

FileResult WindowsFileSystem::AppendToFile(const std::u16string& path,
                                           std::span<const std::byte> content,
                                           std::optional<std::uint64_t> cutTo,
                                           const std::optional<FileMark>& expected,
                                           FileMark* marked) {
    if (IsUnusablePath(path)) return OpenFailure(FileCause::kBadPath);
    // A file this program goes on with is never created afresh: a missing one is news.
    UniqueHandle file(::CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    expected ? OPEN_EXISTING : OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return OpenFailure(::GetLastError());
    if (!IsPlainFile(file.get())) return OpenFailure(FileCause::kAccessDenied);
    // The volume serial number and file index name the file as a device and inode do.
    const auto markOf = [](HANDLE handle, FileMark& mark) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(handle, &info)) return false;
        mark = FileMark{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                        (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
        return true;
    };
    if (expected) {
        FileMark found;
        if (!markOf(file.get(), found)) return IoFailure(::GetLastError());
        if (found != *expected) return OpenFailure(FileCause::kInvalidFile);
    }
    if (cutTo) {
        LARGE_INTEGER length{};
        length.QuadPart = static_cast<LONGLONG>(*cutTo);
        if (!::SetFilePointerEx(file.get(), length, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(file.get())) {
            return IoFailure(::GetLastError());
        }
    }
    const LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(file.get(), zero, nullptr, FILE_END))
        return IoFailure(::GetLastError());
    DWORD error = ERROR_SUCCESS;
    if (!WriteAll(file.get(), content, error)) return IoFailure(error);
    if (marked && !markOf(file.get(), *marked)) return IoFailure(::GetLastError());
    return {};
}

FileResult WindowsFileSystem::RenameWithoutReplacing(const std::u16string& from,
                                                     const std::u16string& to) {
    if (IsUnusablePath(from) || IsUnusablePath(to)) return OpenFailure(FileCause::kBadPath);
    // Without MOVEFILE_REPLACE_EXISTING the move fails when to exists; a link at from is moved
    // as the link, not followed.
    if (!::MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), 0))
        return OpenFailure(::GetLastError());
    return {};
}

}  // namespace vesmar
