// The niri backend as the selection sees it: its entry in the program's table of backends.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

// niri's IPC on env.niriSocket; the error says why when niri does not answer there.
BackendOpening OpenNiriBackend(const SessionEnvironment& env, ILogger& log);

// A Wayland backend that fits when NIRI_SOCKET is set.
BackendEntry NiriBackend();

}  // namespace vesmar
