// An in-memory file system for tests: files are byte vectors keyed by path, and a test can make
// the next read or write fail at any stage to see how the caller reports it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace vesmar {

class FakeFileSystem : public IFileSystem {
  public:
    FileResult ReadWholeFile(const std::u16string& path, std::vector<std::byte>& content,
                             std::size_t maxBytes) override;
    FileResult ReplaceWholeFile(const std::u16string& path,
                                std::span<const std::byte> content) override;
    void CreateFolder(const std::u16string& path) override { createdFolders.push_back(path); }
    FileResult AppendToFile(const std::u16string& path, std::span<const std::byte> content,
                            std::optional<std::uint64_t> cutTo = std::nullopt,
                            const std::optional<FileMark>& expected = std::nullopt,
                            FileMark* marked = nullptr) override;
    FileResult RenameWithoutReplacing(const std::u16string& from,
                                      const std::u16string& to) override;
    // A folder exists when it was created or a file lies under it; without a trailing '/'.
    std::optional<std::vector<FolderEntry>> ListFolder(const std::u16string& path) override;

    std::map<std::u16string, std::vector<std::byte>> files;
    // Which file is at each path, as an inode: a replace or a move brings another. A file a test
    // puts into files directly is number 0 until an append or a replace.
    std::map<std::u16string, std::uint64_t> fileIds;
    std::uint64_t nextFileId = 1;
    std::vector<std::u16string> createdFolders;  // in the order they were asked for
    int appends = 0;                             // appends asked for, failed ones included
    // When set, the next read or write returns this instead and leaves the files alone.
    std::optional<FileResult> nextFailure;
    // While set, every write returns this and leaves the files alone (an unwritable folder).
    std::optional<FileResult> writeFailure;
};

}  // namespace vesmar
