// The two folders the log location is derived from.
#pragma once

#include <optional>
#include <string>

namespace vesmar {

class IUserFolders {
  public:
    virtual ~IUserFolders() = default;

    // The user's documents folder without a trailing '/', or nothing when none can be found.
    virtual std::optional<std::u16string> DocumentsFolder() const = 0;

    // The folder holding the running executable, ending with '/'.
    virtual std::u16string ExecutableFolder() const = 0;
};

}  // namespace vesmar
