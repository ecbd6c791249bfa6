#include "platform/niri/NiriBackend.h"

#include "platform/niri/NiriWindowSystem.h"

namespace vesmar {

BackendOpening OpenNiriBackend(const SessionEnvironment& env, ILogger& log) {
    auto windows = CNiriWindowSystem::Open(env.niriSocket, log);
    if (!windows) {
        return BackendError{"niri's IPC on \"" + env.niriSocket + "\": " + windows.error().message,
                            {}};
    }
    return std::unique_ptr<IDesktopBackend>(std::move(windows.value()));
}

BackendEntry NiriBackend() {
    return {BackendKind::kWayland, "niri",
            [](const SessionEnvironment& env) -> std::string {
                return env.niriSocket.empty() ? "NIRI_SOCKET is not set: not a niri session" : "";
            },
            OpenNiriBackend, IdleSource::kCompositor};
}

}  // namespace vesmar
