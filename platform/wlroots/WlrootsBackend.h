// The generic wlroots backend (the foreign-toplevel protocol) as the selection sees it: its entry
// in the program's table of backends.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

// The compositor on env.waylandDisplay through zwlr_foreign_toplevel_manager_v1; the error says
// why when it cannot be reached or does not offer the protocol. App ids are mapped to programs
// through /proc and the XDG applications folders of this user.
BackendOpening OpenWlrootsBackend(const SessionEnvironment& env, ILogger& log);

// The Wayland backend of last resort: any compositor may offer the protocol, so it always fits
// a Wayland session and is tried after the desktops that announce themselves.
BackendEntry WlrootsBackend();

}  // namespace vesmar
