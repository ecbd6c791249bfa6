// The KWin backend as the selection sees it: its entry in the program's table of backends.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

// Starts the active-window script in the session's KWin; the error says why when KWin is not on
// the session bus or refuses the script. Needs a running Qt application: calls arrive through
// its event loop.
BackendOpening OpenKWinBackend(const SessionEnvironment& env, ILogger& log);

// A Wayland backend that fits when XDG_CURRENT_DESKTOP names KDE.
BackendEntry KWinBackend();

}  // namespace vesmar
