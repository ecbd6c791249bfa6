#include "platform/sway/SwayBackend.h"

#include "platform/sway/SwayWindowSystem.h"

namespace vesmar {

BackendOpening OpenSwayBackend(const SessionEnvironment& env, ILogger& log) {
    std::string error;
    std::unique_ptr<IDesktopBackend> windows = CSwayWindowSystem::Open(env.swaySocket, error, log);
    if (!windows) return BackendError{"sway's IPC on \"" + env.swaySocket + "\": " + error, {}};
    return windows;
}

BackendEntry SwayBackend() {
    return {BackendKind::kWayland, "sway",
            [](const SessionEnvironment& env) -> std::string {
                return env.swaySocket.empty() ? "SWAYSOCK is not set: not a sway session" : "";
            },
            OpenSwayBackend};
}

}  // namespace vesmar
