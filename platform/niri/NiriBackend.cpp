#include "platform/niri/NiriBackend.h"

#include "platform/niri/NiriWindowSystem.h"

namespace vesmar {

BackendOpening OpenNiriBackend(const SessionEnvironment& env, ILogger& log) {
    std::string error;
    std::unique_ptr<IDesktopBackend> windows = CNiriWindowSystem::Open(env.niriSocket, error, log);
    if (!windows) return BackendError{"niri's IPC on \"" + env.niriSocket + "\": " + error, {}};
    return windows;
}

BackendEntry NiriBackend() {
    return {BackendKind::kWayland, "niri",
            [](const SessionEnvironment& env) -> std::string {
                return env.niriSocket.empty() ? "NIRI_SOCKET is not set: not a niri session" : "";
            },
            OpenNiriBackend};
}

}  // namespace vesmar
