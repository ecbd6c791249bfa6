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

    // Where a system keeps the settings file itself, and this machine's own machine.ini (its id
    // in a sync folder), which must never roam to another machine. Nothing: the program derives
    // them (beside the settings file, under $XDG_CONFIG_HOME).
    virtual std::optional<std::u16string> SettingsFile() const { return std::nullopt; }
    virtual std::optional<std::u16string> MachineIdentityFile() const { return std::nullopt; }
};

}  // namespace vesmar
