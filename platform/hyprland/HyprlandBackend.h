// The Hyprland backend as the selection sees it: its entry in the program's table of backends.
#pragma once

#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// The folder of this instance's sockets: $XDG_RUNTIME_DIR/hypr/SIGNATURE where it holds
// ".socket.sock", else /tmp/hypr/SIGNATURE (older releases); empty for a signature that could
// name another folder.
std::string HyprlandSocketFolder(const SessionEnvironment& env);

// Hyprland's IPC for env.hyprlandSignature; the error says why when it does not answer.
BackendOpening OpenHyprlandBackend(const SessionEnvironment& env, ILogger& log);

// A Wayland backend that fits when HYPRLAND_INSTANCE_SIGNATURE is set.
BackendEntry HyprlandBackend();

}  // namespace vesmar
