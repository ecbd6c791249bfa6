// IFileSystem on Windows: files opened without sharing (share mode 0) stand in for the Linux
// build's advisory locks, Win32 errors map to the cause numbers of "File could not be opened
// %d\n", and a replacement goes through a temporary file in the same folder that is flushed and
// then renamed over the old file by its handle, so the old file stays whole on any failure.
#pragma once

#include <windows.h>

#include "platform/FileSystem.h"

namespace vesmar {

class WindowsFileSystem : public IFileSystem {
  public:
    FileResult ReadWholeFile(const std::u16string& path, std::vector<std::byte>& content,
                             std::size_t maxBytes) override;
    // The old file is opened without sharing first, so a file another program holds, or a
    // read-only one, is refused before anything is written; it is let go just before the rename,
    // which Windows refuses over an open file.
    FileResult ReplaceWholeFile(const std::u16string& path,
                                std::span<const std::byte> content) override;
    // New folders and files take their access rules from the folder they are made in: under the
    // user's profile (Documents, %APPDATA%) those are the user's own, as the owner-only modes are
    // on Linux.
    void CreateFolder(const std::u16string& path) override;
    // A junction or link is listed as a file: it is never followed as a folder.
    std::optional<std::vector<FolderEntry>> ListFolder(const std::u16string& path) override;
    // A reparse point (a link) at the path is refused, not written through.
    FileResult AppendToFile(const std::u16string& path, std::span<const std::byte> content,
                            std::optional<std::uint64_t> cutTo = std::nullopt,
                            const std::optional<FileMark>& expected = std::nullopt,
                            FileMark* marked = nullptr) override;
    FileResult RenameWithoutReplacing(const std::u16string& from,
                                      const std::u16string& to) override;
    // A temporary is "." + file name + "." + six letters or digits; a save holds it open without
    // sharing until its rename, so one that can be opened belongs to no running save.
    int RemoveLeftoverTemporaries(
        const std::u16string& folder,
        const std::function<bool(std::u16string_view)>& isOwnFile) override;
};

// The cause number of a Win32 error from opening a file.
FileCause CauseFromWin32Error(DWORD error);

}  // namespace vesmar
