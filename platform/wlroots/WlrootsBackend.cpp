#include "platform/wlroots/WlrootsBackend.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/wlroots/DesktopEntries.h"
#include "platform/wlroots/WlrootsWindowSystem.h"

namespace vesmar {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::unique_ptr<IDesktopBackend> OpenWlrootsBackend(const SessionEnvironment& env,
                                                    std::string& whyNot) {
    if (env.waylandDisplay.empty()) {
        whyNot = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    CAppIdProgramMap programs(
        "/proc",
        ApplicationFolders(Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS"), Variable("HOME")),
        static_cast<std::uint32_t>(::getuid()));
    auto windows =
        std::make_unique<WlrootsWindowSystem>(env.waylandDisplay, std::move(programs), whyNot);
    if (windows->connectionLost()) return nullptr;
    return windows;
}

}  // namespace vesmar
