/*
 * Keeps files in memory for tests. files maps each path to its bytes, and fileIds gives each path
 * an identity that a replace renews and a rename carries along. nextFailure fails only the next
 * read, replace or append with the stored result. writeFailure fails every replace, append and
 * rename while it is set.
 */
#include "platform/fake/FakeFileSystem.h"

#include <algorithm>
#include <utility>

namespace vesmar {

FileResult FakeFileSystem::ReadWholeFile(const std::u16string& path,
                                         std::vector<std::byte>& content, std::size_t maxBytes) {
    // Clears content first, so every failure leaves it empty; a file of exactly maxBytes is still
    // read.
    content.clear();
    if (nextFailure) return std::exchange(nextFailure, std::nullopt).value();
    const auto file = files.find(path);
    if (file == files.end()) return {FileResult::Stage::kOpen, FileCause::kFileNotFound, {}};
    if (file->second.size() > maxBytes) {
        return {FileResult::Stage::kIO, FileCause::kGeneric, u"File too large"};
    }
    content = file->second;
    return {};
}

FileResult FakeFileSystem::ReplaceWholeFile(const std::u16string& path,
                                            std::span<const std::byte> content) {
    if (nextFailure) return std::exchange(nextFailure, std::nullopt).value();
    if (writeFailure) return *writeFailure;
    files[path].assign(content.begin(), content.end());
    fileIds[path] = nextFileId++;
    return {};
}

FileResult FakeFileSystem::AppendToFile(const std::u16string& path,
                                        std::span<const std::byte> content,
                                        std::optional<std::uint64_t> cutTo,
                                        const std::optional<FileMark>& expected, FileMark* marked) {
    ++appends;
    if (nextFailure) return std::exchange(nextFailure, std::nullopt).value();
    if (writeFailure) return *writeFailure;
    const auto found = files.find(path);
    if (expected) {
        if (found == files.end()) return {FileResult::Stage::kOpen, FileCause::kFileNotFound, {}};
        // The expected mark must match the current id and size, so a mark taken before another
        // append or a replace is refused with kInvalidFile.
        if (FileMark{0, fileIds[path], found->second.size()} != *expected)
            return {FileResult::Stage::kOpen, FileCause::kInvalidFile, {}};
    } else if (found == files.end()) {
        fileIds[path] = nextFileId++;
    }
    std::vector<std::byte>& file = files[path];
    // cutTo only shortens: a 10-byte file with cutTo 4 and 3 new bytes ends at 7 bytes, and marked
    // reports size 7; a cutTo past the end is ignored.
    if (cutTo && *cutTo < file.size()) file.resize(static_cast<std::size_t>(*cutTo));
    file.insert(file.end(), content.begin(), content.end());
    if (marked) *marked = FileMark{0, fileIds[path], file.size()};
    return {};
}

FileResult FakeFileSystem::RenameWithoutReplacing(const std::u16string& from,
                                                  const std::u16string& to) {
    // Rename heeds writeFailure but not nextFailure, and it keeps the file's id, so a mark taken
    // before the rename still matches at the new path.
    if (writeFailure) return *writeFailure;
    const auto found = files.find(from);
    if (found == files.end()) return {FileResult::Stage::kOpen, FileCause::kFileNotFound, {}};
    if (files.count(to) != 0) return {FileResult::Stage::kOpen, FileCause::kGeneric, {}};
    files[to] = std::move(found->second);
    fileIds[to] = fileIds[from];
    files.erase(from);
    fileIds.erase(from);
    return {};
}

std::optional<std::vector<FolderEntry>> FakeFileSystem::ListFolder(const std::u16string& path) {
    std::u16string prefix = path;
    while (!prefix.empty() && prefix.back() == u'/') prefix.pop_back();
    const std::u16string folder = prefix;
    prefix += u'/';
    bool exists = false;
    std::vector<FolderEntry> entries;
    const auto add = [&](const std::u16string& inside) {
        if (!inside.starts_with(prefix)) return;
        exists = true;
        const std::u16string rest = inside.substr(prefix.size());
        const std::size_t slash = rest.find(u'/');
        // The first component after the prefix becomes the name, flagged as a folder when more of
        // the path follows: listing "logs/" with "logs/old/b.txt" gives the folder entry "old".
        FolderEntry entry{rest.substr(0, slash), slash != std::u16string::npos};
        if (entry.name.empty()) return;
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [&](const FolderEntry& e) { return e.name == entry.name; });
        if (!known) entries.push_back(std::move(entry));
    };
    for (const auto& [file, content] : files) add(file);
    for (const std::u16string& created : createdFolders) {
        std::u16string name = created;
        while (!name.empty() && name.back() == u'/') name.pop_back();
        if (name == folder) exists = true;
        add(name + u'/');
    }
    // A folder with no files beneath it and no created entry gives nothing, while an empty created
    // folder gives an empty list.
    if (!exists) return std::nullopt;
    return entries;
}

}  // namespace vesmar
