#include "platform/kde/KWinBackend.h"

#include <QCoreApplication>

#include "platform/kde/KWinWindowSystem.h"
#include "platform/x11/XcbWindowSystem.h"

namespace vesmar {

BackendOpening OpenKWinBackend(const SessionEnvironment& env, ILogger& /*log*/) {
    if (QCoreApplication::instance() == nullptr) {
        return BackendError{"needs the program's event loop", {}};
    }
    KWinWindowSystem::Options options;
    options.scriptFolder = QString::fromStdString(env.runtimeDir);
    // XWayland's display, asked only for X11 windows that carry no process id; connected on
    // first need, and again after XWayland restarts.
    options.x11Process = [display = env.display, xwayland = std::shared_ptr<XcbWindowSystem>()](
                             std::uint32_t window) mutable -> std::optional<ProcessId> {
        if (display.empty()) return std::nullopt;
        if (!xwayland || xwayland->connectionLost()) {
            xwayland = std::make_shared<XcbWindowSystem>(display);
        }
        return xwayland->WindowProcess(window);
    };
    auto windows =
        std::make_unique<KWinWindowSystem>(QDBusConnection::sessionBus(), std::move(options));
    std::string whyNot;
    if (!windows->Start(whyNot)) return BackendError{std::move(whyNot), {}};
    return std::unique_ptr<IDesktopBackend>(std::move(windows));
}

BackendEntry KWinBackend() {
    return {BackendKind::kWayland, "kwin",
            [](const SessionEnvironment& env) -> std::string {
                return env.NamesDesktop("KDE") ? "" : "XDG_CURRENT_DESKTOP does not name KDE";
            },
            OpenKWinBackend, IdleSource::kCompositor};
}

}  // namespace vesmar
