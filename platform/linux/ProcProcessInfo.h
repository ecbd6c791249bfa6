// Process names from /proc: the base name of the link /proc/PID/exe, looked up directly by pid.
// Opens no file descriptor; another user's process or one that has ended has no name.
#pragma once

#include <string>

#include "platform/WindowSystem.h"

namespace vesmar {

// The base name of the file processDir/exe links to ("/proc/PID" for a real process), without
// the " (deleted)" the kernel appends once the binary was replaced or removed; the bytes as the
// kernel gives them, empty when the link cannot be read.
std::string ExecutableLinkBaseName(const std::string& processDir);

class ProcProcessInfo : public IProcessInfo {
  public:
    // Without the " (deleted)" the kernel appends once the binary was replaced or removed;
    // converted from UTF-8 (bad bytes become U+FFFD) and cut to kMaxBaseNameUnits.
    std::u16string ExecutableBaseName(ProcessId pid) override;
};

}  // namespace vesmar
