#include "platform/kde/KWinBackend.h"

#include <QCoreApplication>

#include "platform/kde/KWinWindowSystem.h"
#include "platform/x11/XcbWindowSystem.h"

namespace vesmar {

std::unique_ptr<IDesktopBackend> OpenKWinBackend(const SessionEnvironment& env,
                                                 std::string& whyNot) {
    if (QCoreApplication::instance() == nullptr) {
        whyNot = "needs the program's event loop";
        return nullptr;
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
    if (!windows->Start(whyNot)) return nullptr;
    return windows;
}

}  // namespace vesmar
