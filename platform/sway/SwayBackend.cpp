#include "platform/sway/SwayBackend.h"

#include "platform/sway/SwayWindowSystem.h"

namespace vesmar {

std::unique_ptr<IDesktopBackend> OpenSwayBackend(const SessionEnvironment& env,
                                                 std::string& whyNot) {
    std::string error;
    std::unique_ptr<IDesktopBackend> windows = CSwayWindowSystem::Open(env.swaySocket, error);
    if (!windows) whyNot = "sway's IPC on \"" + env.swaySocket + "\": " + error;
    return windows;
}

}  // namespace vesmar
