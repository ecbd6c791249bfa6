#include "app/PresenceSource.h"

// CMake defines VESMAR_BACKEND_<NAME> for each backend built, as for the table of backends.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/XcbPresence.h"
#endif

namespace vesmar {

std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot) {
#ifdef VESMAR_BACKEND_X11
    if (backend.Name() == "x11") {
        auto presence = std::make_unique<XcbPresence>(std::string());
        if (presence->available()) return presence;
        whyNot = "the X server has no MIT-SCREEN-SAVER extension";
        return nullptr;
    }
#endif
    whyNot = "Vesmar reads no idle or lock state from " + backend.Name() + " yet";
    return nullptr;
}

}  // namespace vesmar
