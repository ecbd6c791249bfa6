// IFileSystem on Linux: whole-file reads and replacements under flock(2) advisory locks, with
// errno mapped to the cause numbers of "File could not be opened %d\n".
// A replacement goes through a temporary file in the same folder, fsync and rename, so a crash
// or a full disk never leaves a truncated log file behind.
#pragma once

#include "platform/FileSystem.h"

namespace vesmar {

class PosixFileSystem : public IFileSystem {
  public:
    FileResult ReadWholeFile(const std::u16string& path, std::vector<std::byte>& content,
                             std::size_t maxBytes) override;
    FileResult ReplaceWholeFile(const std::u16string& path,
                                std::span<const std::byte> content) override;
    void CreateFolder(const std::u16string& path) override;
    // Opens with O_APPEND and O_NOFOLLOW: a link planted at the path is not written through.
    FileResult AppendToFile(const std::u16string& path, std::span<const std::byte> content,
                            std::optional<std::uint64_t> cutTo = std::nullopt,
                            const std::optional<FileMark>& expected = std::nullopt,
                            FileMark* marked = nullptr) override;
    FileResult RenameWithoutReplacing(const std::u16string& from,
                                      const std::u16string& to) override;
    // Links are listed as what they are, never as the folder they point to.
    std::optional<std::vector<FolderEntry>> ListFolder(const std::u16string& path) override;
    // A temporary is "." + file name + "." + six letters or digits; a save holds an exclusive
    // flock on it until its rename, so a file whose lock can be taken belongs to no running save.
    int RemoveLeftoverTemporaries(
        const std::u16string& folder,
        const std::function<bool(std::u16string_view)>& isOwnFile) override;
};

// The cause number of a failed open with error number err. ENOENT means a missing file when
// the folder that should hold it exists, else a bad path; path is the UTF-8 path that failed.
FileCause CauseFromOpenError(int err, const std::string& path);

}  // namespace vesmar
