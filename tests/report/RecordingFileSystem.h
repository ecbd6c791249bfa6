// The in-memory file system of the storage tests, noting every path read, in order, so that a
// test sees exactly which daily log files a view opened.
#pragma once

#include <string>
#include <vector>

#include "platform/fake/FakeFileSystem.h"

namespace vesmar::testing {

class RecordingFileSystem : public FakeFileSystem {
  public:
    FileResult ReadWholeFile(const std::u16string& path, std::vector<std::byte>& content,
                             std::size_t maxBytes) override {
        reads.push_back(path);
        return FakeFileSystem::ReadWholeFile(path, content, maxBytes);
    }

    std::vector<std::u16string> reads;
};

}  // namespace vesmar::testing
