// Whole-file reads and crash-safe whole-file writes, with failures mapped to the cause numbers
// the storage messages show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesmar {

// Cause numbers of a failed open, as shown in "File could not be opened %d\n".
enum class FileCause : int {
    kNone = 0,
    kGeneric = 1,
    kFileNotFound = 2,
    kBadPath = 3,  // a folder on the path does not exist, or the path is too long or invalid
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,  // permission denied or read-only file system
    kInvalidFile = 6,
    kRemoveCurrentDir = 7,
    kDirectoryFull = 8,
    kBadSeek = 9,
    kHardIO = 10,
    kSharingViolation = 11,  // another process holds the file locked
    kLockViolation = 12,
    kDiskFull = 13,  // no space or quota exceeded
    kEndOfFile = 14,
};

struct FileResult {
    enum class Stage {
        kOk,
        kOpen,    // the file could not be opened; `cause` says why
        kMemory,  // no memory for the content
        kIO,      // the system failed after the open; `reason` says why, the old file is intact
    };
    Stage stage = Stage::kOk;
    FileCause cause = FileCause::kNone;
    std::u16string reason;  // the system's own description, for kIO

    bool ok() const { return stage == Stage::kOk; }
};

// One name in a folder, as ListFolder gives it.
struct FolderEntry {
    std::u16string name;
    bool folder = false;  // a folder (not followed through a link); else a file or anything else
};

// Which file an appender appends to and how long it left it, to notice another file put in its
// place: the device and inode on POSIX, the volume serial number and file index on Windows.
struct FileMark {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;

    bool operator==(const FileMark&) const = default;
};

class IFileSystem {
  public:
    virtual ~IFileSystem() = default;

    // Reads the whole file at path into content while holding an exclusive advisory lock on it.
    // A file of more than maxBytes is refused unread: kIO with the system's text for EFBIG
    // ("File too large").
    virtual FileResult ReadWholeFile(const std::u16string& path, std::vector<std::byte>& content,
                                     std::size_t maxBytes) = 0;

    // Replaces the file at path with content: writes a temporary file in the same folder under an
    // exclusive lock, flushes it to disk and renames it over path. On any failure the previous
    // file stays whole and no temporary file remains.
    virtual FileResult ReplaceWholeFile(const std::u16string& path,
                                        std::span<const std::byte> content) = 0;

    // Adds content at the end of the file at path, creating it readable by its owner only when
    // it is missing, under the same exclusive lock as the reads. Only a regular file is appended
    // to, and the open never waits (a FIFO in its place fails at once). With cutTo, the file is
    // first cut to that many bytes (a torn tail an earlier append left). With expected, the file
    // must be that one, as long as that, or nothing is written: kOpen with kInvalidFile when
    // another file is at path, kFileNotFound when none is (none is created). marked, when given,
    // receives the file's mark after a successful append. Nothing is flushed to disk: an append
    // outlives the program being killed, not the machine losing power. A failure may leave part
    // of content at the end. Only files that are never replaced are appended to.
    virtual FileResult AppendToFile(const std::u16string& path, std::span<const std::byte> content,
                                    std::optional<std::uint64_t> cutTo = std::nullopt,
                                    const std::optional<FileMark>& expected = std::nullopt,
                                    FileMark* marked = nullptr) {
        (void)path;
        (void)content;
        (void)cutTo;
        (void)expected;
        (void)marked;
        return {FileResult::Stage::kOpen, FileCause::kGeneric, {}};
    }

    // Renames the file at from to to, but only when nothing is at to; never follows a link at
    // from. For keeping a file that is not the program's own out of its way.
    virtual FileResult RenameWithoutReplacing(const std::u16string& from,
                                              const std::u16string& to) {
        (void)from;
        (void)to;
        return {FileResult::Stage::kOpen, FileCause::kGeneric, {}};
    }

    // Creates one folder, readable by its owner only. Failure (it exists, or its parent does
    // not) is not reported.
    virtual void CreateFolder(const std::u16string& path) = 0;

    // The names in folder ("." and ".." left out), in no particular order; nothing when the
    // folder cannot be read (missing, not a folder, no access). Reads only.
    virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::u16string& path) {
        (void)path;
        return std::nullopt;
    }

    // Removes from folder the temporary files of replacements that never finished (the program
    // was killed during a save): only files named as ReplaceWholeFile names the temporary of a
    // file whose name isOwnFile accepts, and only those no running save holds. Returns how many
    // went. An implementation without temporary files has nothing to remove.
    virtual int RemoveLeftoverTemporaries(
        const std::u16string& folder, const std::function<bool(std::u16string_view)>& isOwnFile) {
        (void)folder;
        (void)isOwnFile;
        return 0;
    }
};

}  // namespace vesmar
