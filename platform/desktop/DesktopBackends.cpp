#include "platform/desktop/DesktopBackends.h"

#include <vector>

// One include and one entry per backend; CMake defines VESMAR_BACKEND_<NAME> for each one built.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/X11Backend.h"
#endif
#ifdef VESMAR_BACKEND_SWAY
#include "platform/sway/SwayBackend.h"
#endif
#ifdef VESMAR_BACKEND_HYPRLAND
#include "platform/hyprland/HyprlandBackend.h"
#endif
#ifdef VESMAR_BACKEND_NIRI
#include "platform/niri/NiriBackend.h"
#endif
#ifdef VESMAR_BACKEND_KWIN
#include "platform/kde/KWinBackend.h"
#endif
#ifdef VESMAR_BACKEND_GNOME
#include "platform/gnome/GnomeBackend.h"
#endif
#ifdef VESMAR_BACKEND_WLROOTS
#include "platform/wlroots/WlrootsBackend.h"
#endif

namespace vesmar {

std::span<const BackendEntry> DesktopBackends() {
    // Wayland backends in the order they are tried: those a compositor announces through its
    // own variable first, then the desktops found by name, then the generic protocol any
    // wlroots compositor may offer.
    static const std::vector<BackendEntry> backends{
#ifdef VESMAR_BACKEND_X11
        X11Backend(),
#endif
#ifdef VESMAR_BACKEND_SWAY
        SwayBackend(),
#endif
#ifdef VESMAR_BACKEND_HYPRLAND
        HyprlandBackend(),
#endif
#ifdef VESMAR_BACKEND_NIRI
        NiriBackend(),
#endif
#ifdef VESMAR_BACKEND_KWIN
        KWinBackend(),
#endif
#ifdef VESMAR_BACKEND_GNOME
        GnomeBackend(),
#endif
#ifdef VESMAR_BACKEND_WLROOTS
        WlrootsBackend(),
#endif
    };
    return backends;
}

DesktopSelection SelectThisDesktop(ILogger& log) {
    return SelectDesktopBackend(SessionEnvironment::FromProcess(), DesktopBackends(), log);
}

}  // namespace vesmar
