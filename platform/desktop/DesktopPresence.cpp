#include "platform/desktop/DesktopPresence.h"

#include <functional>

// CMake defines VESMAR_BACKEND_<NAME> for each backend built, as for the table of backends,
// VESMAR_LOGIND when the logind source is built, VESMAR_SCREENSAVER with the screen savers' and
// VESMAR_WAYLAND_IDLE with the Wayland compositors' idle notifications.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/XcbPresence.h"
#endif
#ifdef VESMAR_WAYLAND_IDLE
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/wayland/WaylandIdlePresence.h"
#endif
#if defined(VESMAR_LOGIND) || defined(VESMAR_BACKEND_GNOME)
#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>
#endif
#ifdef VESMAR_LOGIND
#include "platform/linux/LogindPresence.h"
#endif
#ifdef VESMAR_SCREENSAVER
#include "platform/linux/ScreenSaverLock.h"
#endif
#ifdef VESMAR_BACKEND_GNOME
#include "platform/gnome/GnomeIdlePresence.h"
#endif

namespace vesmar {
namespace {

#ifdef VESMAR_BACKEND_GNOME
std::unique_ptr<CGnomeIdlePresence> StartGnomeIdle(CGnomeIdlePresence::Asks asks) {
    auto gnome = std::make_unique<CGnomeIdlePresence>(QDBusConnection::sessionBus(), asks);
    gnome->Start();
    return gnome;
}
#endif

#ifdef VESMAR_SCREENSAVER
// GNOME Shell's own name, the one GNOME starts on demand (never started for Vesmar) and the
// freedesktop one; a desktop serves some of them or none.
constexpr const ScreenSaverService* kScreenSavers[] = {&kGnomeShellScreenShield, &kGnomeScreenSaver,
                                                       &kFreedesktopScreenSaver};
#endif

#if defined(VESMAR_LOGIND) || defined(VESMAR_BACKEND_GNOME)
// Runs the event loop until done() holds, for at most timeoutMs; for --diagnose, which has no
// loop of its own.
void WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    if (done()) return;
    check.start(20);
    deadline.start(timeoutMs);
    loop.exec();
}
#endif

}  // namespace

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
#ifdef VESMAR_BACKEND_GNOME
    // Mutter's idle time and the session manager's inhibitors, on the Shell's session bus.
    if (backend.Name() == "gnome") {
        return StartGnomeIdle(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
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

std::vector<std::unique_ptr<IPresence>> OpenSessionPresences(const IDesktopBackend* backend) {
    std::vector<std::unique_ptr<IPresence>> sources;
#ifdef VESMAR_LOGIND
    auto logind = std::make_unique<CLogindPresence>(QDBusConnection::systemBus(),
                                                    qEnvironmentVariable("XDG_SESSION_ID"));
    logind->Start();
    sources.push_back(std::move(logind));
#endif
#ifdef VESMAR_SCREENSAVER
    for (const ScreenSaverService* service : kScreenSavers) {
        auto lock = std::make_unique<CScreenSaverLock>(QDBusConnection::sessionBus(), *service);
        lock->Start();
        sources.push_back(std::move(lock));
    }
#endif
#ifdef VESMAR_BACKEND_GNOME
    // GNOME on X11: the X server tells the idle time, GNOME's session manager the inhibitors.
    if (backend != nullptr && backend->Name() == "x11") {
        sources.push_back(StartGnomeIdle(CGnomeIdlePresence::Asks::kInhibitorsOnly));
    }
#else
    (void)backend;
#endif
    return sources;
}

std::string DescribePresence(const IDesktopBackend* backend, int timeoutMs) {
    // Each source as the program would start it, given timeoutMs to say what it follows.
    const std::string name = backend != nullptr ? backend->Name() : std::string();
    std::vector<std::function<bool()>> settled;
    std::string idle, source;
    std::unique_ptr<IPresence> desktop;
    if (backend != nullptr && name != "gnome") desktop = OpenPresence(*backend, idle, &source);
#ifdef VESMAR_LOGIND
    CLogindPresence logind(QDBusConnection::systemBus(), qEnvironmentVariable("XDG_SESSION_ID"));
    logind.Start();
    settled.push_back([&logind] { return logind.settled(); });
#endif
#ifdef VESMAR_SCREENSAVER
    std::vector<std::unique_ptr<CScreenSaverLock>> savers;
    for (const ScreenSaverService* service : kScreenSavers) {
        savers.push_back(
            std::make_unique<CScreenSaverLock>(QDBusConnection::sessionBus(), *service));
        savers.back()->Start();
        settled.push_back([saver = savers.back().get()] { return saver->settled(); });
    }
#endif
#ifdef VESMAR_BACKEND_GNOME
    std::unique_ptr<CGnomeIdlePresence> gnome;
    if (name == "gnome") {
        gnome = StartGnomeIdle(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    } else if (name == "x11") {
        gnome = StartGnomeIdle(CGnomeIdlePresence::Asks::kInhibitorsOnly);
    }
    if (gnome) settled.push_back([&gnome] { return gnome->settled(); });
#endif
#if defined(VESMAR_LOGIND) || defined(VESMAR_BACKEND_GNOME)
    WaitUntil(
        [&settled] {
            for (const auto& done : settled) {
                if (!done()) return false;
            }
            return true;
        },
        timeoutMs);
#else
    (void)timeoutMs;
#endif

    std::string text = "Idle source: ";
    if (backend == nullptr) {
        text += "none (no backend)\n";
    } else if (name == "x11" && desktop) {
        text += "x11 (its own idle time)\n";
#ifdef VESMAR_BACKEND_GNOME
    } else if (name == "gnome") {
        text += "gnome (" + gnome->idleTimeStatus() + ")\n";
#endif
    } else if (desktop) {
        text += name + " (" + source + ")\n";
    } else {
        text += "none (" + idle + ")\n";
    }
    text += "Lock and suspends: ";
#ifdef VESMAR_LOGIND
    text += logind.status();
#else
    text += "logind: not built in";
#endif
    text += "\nScreen lock also: ";
#ifdef VESMAR_SCREENSAVER
    for (const auto& saver : savers) {
        text += saver->status() + (saver != savers.back() ? "; " : "");
    }
#else
    text += "no screen saver service (not built in)";
#endif
#ifdef VESMAR_BACKEND_GNOME
    if (gnome) text += "\nGNOME session inhibitors: " + gnome->inhibitorsStatus();
#endif
    return text + "\nSuspends also: the gap between CLOCK_MONOTONIC and CLOCK_BOOTTIME\n";
}

CPresenceSource::CPresenceSource(const IDesktopBackend* backend) {
    // The desktop's own source first: its idle time is trusted before any other's.
    if (backend != nullptr) Add(OpenPresence(*backend, m_strNoIdle));
    for (std::unique_ptr<IPresence>& source : OpenSessionPresences(backend)) {
        Add(std::move(source));
    }
}

void CPresenceSource::Add(std::unique_ptr<IPresence> source) {
    if (!source) return;
    m_combined.Add(source.get());
    m_sources.push_back(std::move(source));
}

}  // namespace vesmar
