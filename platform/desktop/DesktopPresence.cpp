#include "platform/desktop/DesktopPresence.h"

// CMake defines VESMAR_BACKEND_<NAME> for each backend built, as for the table of backends, and
// VESMAR_LOGIND when the logind source is built.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/XcbPresence.h"
#endif
#ifdef VESMAR_WAYLAND_IDLE
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/wayland/WaylandIdlePresence.h"
#endif
#ifdef VESMAR_LOGIND
#include <QDBusConnection>

#include "platform/linux/LogindPresence.h"
#endif

namespace vesmar {

std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot,
                                        std::string* source) {
#ifdef VESMAR_BACKEND_X11
    if (backend.Name() == "x11") {
        auto presence = std::make_unique<XcbPresence>(std::string());
        if (presence->available()) return presence;
        whyNot = "the X server has no MIT-SCREEN-SAVER extension";
        return nullptr;
    }
#endif
#ifdef VESMAR_WAYLAND_IDLE
    // The Wayland desktops whose own interface says nothing of idle time: the compositor's idle
    // notifications.
    static constexpr std::array<std::string_view, 5> kWaylandIdle{"sway", "wlroots", "hyprland",
                                                                  "niri", "kwin"};
    if (std::ranges::find(kWaylandIdle, backend.Name()) != kWaylandIdle.end()) {
        auto presence = std::make_unique<CWaylandIdlePresence>(std::string(), whyNot);
        if (!presence->available()) return nullptr;
        if (source != nullptr) *source = presence->protocol() + ", idle inhibitors respected";
        return presence;
    }
#endif
    whyNot = "Vesmar reads no idle time from " + backend.Name() + " yet";
    return nullptr;
}

std::unique_ptr<IPresence> OpenSessionPresence() {
#ifdef VESMAR_LOGIND
    auto logind = std::make_unique<CLogindPresence>(QDBusConnection::systemBus(),
                                                    qEnvironmentVariable("XDG_SESSION_ID"));
    logind->Start();
    return logind;
#else
    return nullptr;
#endif
}

std::string DescribePresence(const IDesktopBackend* backend, int timeoutMs) {
    std::string text = "Idle source: ";
    if (backend == nullptr) {
        text += "none (no backend)\n";
    } else {
        std::string whyNot, source = "its own idle time";
        text += OpenPresence(*backend, whyNot, &source) ? backend->Name() + " (" + source + ")\n"
                                                        : "none (" + whyNot + ")\n";
    }
    text += "Lock and suspends: ";
#ifdef VESMAR_LOGIND
    CLogindPresence logind(QDBusConnection::systemBus(), qEnvironmentVariable("XDG_SESSION_ID"));
    logind.Start();
    logind.WaitUntilSettled(timeoutMs);
    text += logind.status();
#else
    (void)timeoutMs;
    text += "logind: not built in";
#endif
    return text + "\nSuspends also: the gap between CLOCK_MONOTONIC and CLOCK_BOOTTIME\n";
}

namespace {

std::unique_ptr<IPresence> OpenDesktopPresence(const IDesktopBackend* backend,
                                               std::string& whyNot) {
    return backend != nullptr ? OpenPresence(*backend, whyNot) : nullptr;
}

}  // namespace

CPresenceSource::CPresenceSource(const IDesktopBackend* backend)
    : m_pDesktop(OpenDesktopPresence(backend, m_strNoIdle)),
      m_pSession(OpenSessionPresence()),
      m_combined(m_pDesktop.get(), m_pSession.get()) {}

}  // namespace vesmar
