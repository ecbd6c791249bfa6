// The GNOME backend as the selection sees it: its entry in the program's table of backends.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

// GNOME Shell 43 or later with Vesmar's extension enabled in it, over the session bus; the
// program's Qt application must exist. Otherwise the error says why, and offers the step when
// installing or enabling the extension would help.
BackendOpening OpenGnomeBackend(const SessionEnvironment& env, ILogger& log);

// A Wayland backend that fits when XDG_CURRENT_DESKTOP names GNOME.
BackendEntry GnomeBackend();

}  // namespace vesmar
