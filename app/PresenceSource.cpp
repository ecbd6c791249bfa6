#include "app/PresenceSource.h"

#include "platform/x11/XcbPresence.h"

namespace vesmar {

std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot) {
    if (backend.Name() == "x11") {
        auto presence = std::make_unique<XcbPresence>(std::string());
        if (presence->available()) return presence;
        whyNot = "the X server has no MIT-SCREEN-SAVER extension";
        return nullptr;
    }
    whyNot = "Vesmar reads no idle or lock state from " + backend.Name() + " yet";
    return nullptr;
}

}  // namespace vesmar
