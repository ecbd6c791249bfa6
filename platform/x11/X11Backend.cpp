#include "platform/x11/X11Backend.h"

#include "platform/x11/XcbWindowSystem.h"

namespace vesmar {

std::unique_ptr<IDesktopBackend> OpenX11Backend(const SessionEnvironment& env,
                                                std::string& whyNot) {
    auto windows = std::make_unique<XcbWindowSystem>(env.display);
    if (windows->connectionLost()) {
        whyNot = "cannot connect to the X display \"" + env.display + "\"";
        return nullptr;
    }
    return windows;
}

}  // namespace vesmar
