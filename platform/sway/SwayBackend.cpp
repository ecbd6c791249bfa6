#include "platform/sway/SwayBackend.h"

#include "platform/sway/SwayWindowSystem.h"

namespace vesmar {

BackendOpening OpenSwayBackend(const SessionEnvironment& env, ILogger& log) {
    auto windows = CSwayWindowSystem::Open(env.swaySocket, log);
    if (!windows) {
        return BackendError{"sway's IPC on \"" + env.swaySocket + "\": " + windows.error().message,
                            {}};
    }
    return std::unique_ptr<IDesktopBackend>(std::move(windows.value()));
}

BackendEntry SwayBackend() {
    return {BackendKind::kWayland, "sway",
            [](const SessionEnvironment& env) -> std::string {
                return env.swaySocket.empty() ? "SWAYSOCK is not set: not a sway session" : "";
            },
            OpenSwayBackend, IdleSource::kCompositor};
}

}  // namespace vesmar
