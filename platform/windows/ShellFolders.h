// The user's folders as the Windows shell knows them: Documents (the daily files go to
// Documents\Vesmar\Log), the roaming application data that holds the settings file, and the
// folder of the running executable. Paths come back with '/' separators, as the core writes
// them; the Win32 calls take either.
#pragma once

#include <optional>
#include <string>

#include "platform/UserFolders.h"

namespace vesmar {

class ShellUserFolders : public IUserFolders {
  public:
    // FOLDERID_Documents, wherever the user moved it.
    std::optional<std::u16string> DocumentsFolder() const override;
    std::u16string ExecutableFolder() const override;
    // vesmar/vesmar.conf in WindowsRoamingDataFolder(), and machine.ini in
    // WindowsLocalDataFolder(): %APPDATA% roams with the user's profile, and the id must stay
    // with the machine.
    std::optional<std::u16string> SettingsFile() const override;
    std::optional<std::u16string> MachineIdentityFile() const override;
};

// %APPDATA% (FOLDERID_RoamingAppData), the folder of the settings that roam with the user, or
// nothing when the shell names no such folder.
std::optional<std::u16string> WindowsRoamingDataFolder();

// %LOCALAPPDATA%/vesmar, created when missing: what stays on this machine, never roams.
std::optional<std::u16string> WindowsLocalDataFolder();

}  // namespace vesmar
