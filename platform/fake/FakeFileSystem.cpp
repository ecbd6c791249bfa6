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
    return {};
}

FileResult FakeFileSystem::AppendToFile(const std::u16string& path,
                                        std::span<const std::byte> content,
                                        std::optional<std::uint64_t> cutTo) {
    ++appends;
    if (nextFailure) return std::exchange(nextFailure, std::nullopt).value();
    if (writeFailure) return *writeFailure;
    std::vector<std::byte>& file = files[path];
    if (cutTo && *cutTo < file.size()) file.resize(static_cast<std::size_t>(*cutTo));
    file.insert(file.end(), content.begin(), content.end());
    return {};
}

}  // namespace vesmar
