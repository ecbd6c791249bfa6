#include "platform/x11/X11Backend.h"

#include "platform/x11/XcbWindowSystem.h"

namespace vesmar {

BackendOpening OpenX11Backend(const SessionEnvironment& env, ILogger& /*log*/) {
    auto windows = std::make_unique<XcbWindowSystem>(env.display);
    if (windows->connectionLost()) {
        return BackendError{"cannot connect to the X display \"" + env.display + "\"", {}};
    }
    return std::unique_ptr<IDesktopBackend>(std::move(windows));
}

BackendEntry X11Backend() {
    return {BackendKind::kX11, "x11",
            [](const SessionEnvironment& env) -> std::string {
                return env.display.empty() ? "DISPLAY is not set" : "";
            },
            OpenX11Backend, IdleSource::kX11ScreenSaver};
}

}  // namespace vesmar
