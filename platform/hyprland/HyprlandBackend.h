// Opening the Hyprland backend for the selection.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// The folder of this instance's sockets: $XDG_RUNTIME_DIR/hypr/SIGNATURE where it holds
// ".socket.sock", else /tmp/hypr/SIGNATURE (older releases); empty for a signature that could
// name another folder.
std::string HyprlandSocketFolder(const SessionEnvironment& env);

// Hyprland's IPC for env.hyprlandSignature; null with whyNot set when it does not answer.
std::unique_ptr<IDesktopBackend> OpenHyprlandBackend(const SessionEnvironment& env,
                                                     std::string& whyNot);

}  // namespace vesmar
