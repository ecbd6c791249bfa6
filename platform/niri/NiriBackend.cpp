#include "platform/niri/NiriBackend.h"

#include "platform/niri/NiriWindowSystem.h"

namespace vesmar {

std::unique_ptr<IDesktopBackend> OpenNiriBackend(const SessionEnvironment& env,
                                                 std::string& whyNot) {
    std::string error;
    std::unique_ptr<IDesktopBackend> windows = CNiriWindowSystem::Open(env.niriSocket, error);
    if (!windows) whyNot = "niri's IPC on \"" + env.niriSocket + "\": " + error;
    return windows;
}

}  // namespace vesmar
