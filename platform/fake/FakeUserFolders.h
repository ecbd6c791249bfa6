// User folders for tests: whatever documents and executable folders the test sets.
#pragma once

#include <optional>
#include <string>

#include "platform/UserFolders.h"

namespace vesmar {

class FakeUserFolders : public IUserFolders {
  public:
    std::optional<std::u16string> DocumentsFolder() const override { return documents; }
    std::u16string ExecutableFolder() const override { return executableFolder; }

    std::optional<std::u16string> documents;
    std::u16string executableFolder;
};

}  // namespace vesmar
