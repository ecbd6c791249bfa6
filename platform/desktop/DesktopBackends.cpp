#include "platform/desktop/DesktopBackends.h"

#include "platform/gnome/GnomeBackend.h"
#include "platform/hyprland/HyprlandBackend.h"
#include "platform/kde/KWinBackend.h"
#include "platform/niri/NiriBackend.h"
#include "platform/sway/SwayBackend.h"
#include "platform/wlroots/WlrootsBackend.h"
#include "platform/x11/X11Backend.h"

namespace vesmar {

std::unique_ptr<IDesktopBackend> CDesktopBackendOpener::Open(BackendKind kind,
                                                             const SessionEnvironment& env,
                                                             std::string& whyNot,
                                                             std::optional<SetupOffer>& offer) {
    switch (kind) {
        case BackendKind::kX11:
            return OpenX11Backend(env, whyNot);
        case BackendKind::kKWin:
            return OpenKWinBackend(env, whyNot);
        case BackendKind::kGnome:
            return OpenGnomeBackend(env, whyNot, offer);
        case BackendKind::kWlroots:
            return OpenWlrootsBackend(env, whyNot);
        case BackendKind::kSway:
            return OpenSwayBackend(env, whyNot);
        case BackendKind::kHyprland:
            return OpenHyprlandBackend(env, whyNot);
        case BackendKind::kNiri:
            return OpenNiriBackend(env, whyNot);
        default:
            whyNot = "not built into this program";
            return nullptr;
    }
}

DesktopSelection SelectThisDesktop() {
    CDesktopBackendOpener opener;
    return SelectDesktopBackend(SessionEnvironment::FromProcess(), opener);
}

}  // namespace vesmar
