// The sway backend as the selection sees it: its entry in the program's table of backends.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

// Sway's IPC on env.swaySocket; the error says why when sway does not answer there.
BackendOpening OpenSwayBackend(const SessionEnvironment& env, ILogger& log);

// A Wayland backend that fits when SWAYSOCK is set.
BackendEntry SwayBackend();

}  // namespace vesmar
