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

BackendOpening OpenWlrootsBackend(const SessionEnvironment& env, ILogger& /*log*/) {
    if (env.waylandDisplay.empty()) return BackendError{"WAYLAND_DISPLAY is not set", {}};
    CAppIdProgramMap programs(
        "/proc",
        ApplicationFolders(Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS"), Variable("HOME")),
        static_cast<std::uint32_t>(::getuid()));
    std::string whyNot;
    auto windows =
        std::make_unique<WlrootsWindowSystem>(env.waylandDisplay, std::move(programs), whyNot);
    if (windows->connectionLost()) return BackendError{std::move(whyNot), {}};
    return std::unique_ptr<IDesktopBackend>(std::move(windows));
}

BackendEntry WlrootsBackend() {
    return {BackendKind::kWayland, "wlroots",
            [](const SessionEnvironment&) { return std::string(); }, OpenWlrootsBackend,
            IdleSource::kCompositor};
}

}  // namespace vesmar
