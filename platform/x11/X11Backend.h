// The X11 backend as the selection sees it: its entry in the program's table of backends.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

// The X11 window system on env.display; the error says why when the server cannot be reached.
BackendOpening OpenX11Backend(const SessionEnvironment& env, ILogger& log);

// The backend of an X11 session, which fits when DISPLAY is set.
BackendEntry X11Backend();

}  // namespace vesmar
