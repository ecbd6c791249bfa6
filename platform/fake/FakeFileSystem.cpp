#include "platform/fake/FakeFileSystem.h"

#include <utility>

namespace vesmar {

FileResult FakeFileSystem::ReadWholeFile(const std::u16string& path,
                                         std::vector<std::byte>& content, std::size_t maxBytes) {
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
        if (FileMark{0, fileIds[path], found->second.size()} != *expected)
            return {FileResult::Stage::kOpen, FileCause::kInvalidFile, {}};
    } else if (found == files.end()) {
        fileIds[path] = nextFileId++;
    }
    std::vector<std::byte>& file = files[path];
    if (cutTo && *cutTo < file.size()) file.resize(static_cast<std::size_t>(*cutTo));
    file.insert(file.end(), content.begin(), content.end());
    if (marked) *marked = FileMark{0, fileIds[path], file.size()};
    return {};
}

FileResult FakeFileSystem::RenameWithoutReplacing(const std::u16string& from,
                                                  const std::u16string& to) {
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

}  // namespace vesmar
