// Process names on Windows: the base name of the process's executable with its extension
// ("notepad.exe"), read through a handle that asks only for limited information, so that most
// other users' processes can be named too. An elevated process seen from an ordinary one, or
// one that has ended, has no name.
#pragma once

#include <string>

#include "platform/WindowSystem.h"

namespace vesmar {

// The last part of a Windows path ('\' or '/' separated), cut to kMaxBaseNameUnits.
std::u16string ExecutableBaseNameOf(std::u16string_view imagePath);

class WindowsProcessInfo : public IProcessInfo {
  public:
    std::u16string ExecutableBaseName(ProcessId pid) override;
};

}  // namespace vesmar
