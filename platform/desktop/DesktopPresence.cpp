#include "platform/desktop/DesktopPresence.h"

#include <functional>

// CMake defines VESMAR_BACKEND_<NAME> for each backend built, as for the table of backends,
// VESMAR_LOGIND when the logind source is built, VESMAR_SCREENSAVER with the screen savers' and
// VESMAR_INHIBITORS with the session-bus inhibitor sources and VESMAR_WAYLAND_IDLE with the
// Wayland compositors' idle notifications.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/XcbPresence.h"
#endif
#ifdef VESMAR_WAYLAND_IDLE
#include "platform/wayland/WaylandIdlePresence.h"
#endif
#if defined(VESMAR_LOGIND) || defined(VESMAR_BACKEND_GNOME) || defined(VESMAR_INHIBITORS)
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
#ifdef VESMAR_INHIBITORS
#include "platform/InhibitorAwareIdle.h"
#include "platform/linux/InhibitQuery.h"
#include "platform/linux/MprisWatch.h"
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

#if defined(VESMAR_LOGIND) || defined(VESMAR_BACKEND_GNOME) || defined(VESMAR_INHIBITORS)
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

// The idle sources that count input only, so that the inhibitors are asked apart: X11's
// MIT-SCREEN-SAVER knows nothing of them.
bool IdleIgnoresInhibitors(const BackendEntry& backend) {
    return backend.idle == IdleSource::kX11ScreenSaver;
}

#ifdef VESMAR_INHIBITORS
#ifdef VESMAR_BACKEND_GNOME
// GNOME's session manager among the inhibitor services: it keeps every inhibitor of a GNOME
// session, so its answer is complete.
class CGnomeInhibitors : public IInhibitorSource {
  public:
    CGnomeInhibitors() : m_pGnome(StartGnomeIdle(CGnomeIdlePresence::Asks::kInhibitorsOnly)) {}

    PresenceReading Read() override {
        PresenceReading reading;
        reading.idleInhibited = m_pGnome->Read().idleInhibited;
        return reading;
    }
    bool answering() const override { return m_pGnome->tellsInhibitors(); }
    bool complete() const override { return true; }
    std::string status() const override { return m_pGnome->inhibitorsStatus(); }
    bool settled() const { return m_pGnome->settled(); }

  private:
    std::unique_ptr<CGnomeIdlePresence> m_pGnome;
};
#endif

// An idle source made aware of the inhibitors on the session bus: GNOME's session manager,
// KDE's PolicyAgent or the freedesktop power manager, and the focused program's media player.
// Owns every part.
class CSessionBusInhibitors : public IPresence {
  public:
    CSessionBusInhibitors(std::unique_ptr<IPresence> idle, IProcessInfo& processes,
                          const CFocusedProgramNote& focus)
        : m_pIdle(std::move(idle)),
          m_query(QDBusConnection::sessionBus()),
          m_players(QDBusConnection::sessionBus(), processes, focus),
          m_aware(*m_pIdle, DesktopSources(), &m_players) {
        m_query.Start();
        m_players.Start();
    }

    PresenceReading Read() override { return m_aware.Read(); }

    bool settled() const {
#ifdef VESMAR_BACKEND_GNOME
        if (!m_gnome.settled()) return false;
#endif
        return m_query.settled() && m_players.settled();
    }
    // For --diagnose: who decides, and why no desktop service does when none answers.
    std::string Describe() const {
        std::string text = m_aware.Describe();
        if (m_query.answering()) return text;
#ifdef VESMAR_BACKEND_GNOME
        if (m_gnome.answering()) return text;
        text += "; " + m_gnome.status();
#endif
        return text + "; " + m_query.status();
    }

  private:
    std::vector<IInhibitorSource*> DesktopSources() {
#ifdef VESMAR_BACKEND_GNOME
        return {&m_gnome, &m_query};
#else
        return {&m_query};
#endif
    }

    std::unique_ptr<IPresence> m_pIdle;
#ifdef VESMAR_BACKEND_GNOME
    CGnomeInhibitors m_gnome;
#endif
    CInhibitQuery m_query;
    CMprisWatch m_players;
    CInhibitorAwareIdle m_aware;
};

// For --diagnose, which asks no names of processes and has no idle source to wrap.
class CNoProcessNames : public IProcessInfo {
  public:
    std::u16string ExecutableBaseName(ProcessId) override { return {}; }
};
class CNoIdle : public IPresence {
  public:
    PresenceReading Read() override { return {}; }
};
#endif

}  // namespace

Result<DesktopIdle> OpenPresence(const BackendEntry& backend) {
    switch (backend.idle) {
        case IdleSource::kX11ScreenSaver: {
#ifdef VESMAR_BACKEND_X11
            auto presence = std::make_unique<XcbPresence>(std::string());
            if (presence->available()) return DesktopIdle{std::move(presence), {}};
            return Error{"the X server has no MIT-SCREEN-SAVER extension"};
#else
            break;
#endif
        }
        case IdleSource::kGnome:
#ifdef VESMAR_BACKEND_GNOME
            // Mutter's idle time and the session manager's inhibitors, on the Shell's session bus.
            return DesktopIdle{StartGnomeIdle(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors),
                               {}};
#else
            break;
#endif
        case IdleSource::kCompositor: {
#ifdef VESMAR_WAYLAND_IDLE
            // The Wayland desktops whose own interface says nothing of idle time.
            std::string whyNot;
            auto presence = std::make_unique<CWaylandIdlePresence>(std::string(), whyNot);
            if (!presence->available()) return Error{whyNot};
            std::string source = "the compositor's " + presence->protocol();
            return DesktopIdle{std::move(presence), std::move(source)};
#else
            break;
#endif
        }
        case IdleSource::kNone:
            break;
    }
    return Error{"Vesmar reads no idle time from " + backend.name + " yet"};
}

std::vector<std::unique_ptr<IPresence>> OpenSessionPresences(const BackendEntry* backend) {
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
#if defined(VESMAR_BACKEND_GNOME) && !defined(VESMAR_INHIBITORS)
    // GNOME on X11: the X server tells the idle time, GNOME's session manager the inhibitors.
    // With the session-bus inhibitor sources it is asked among them, beside the X11 idle time.
    if (backend != nullptr && backend->idle == IdleSource::kX11ScreenSaver) {
        sources.push_back(StartGnomeIdle(CGnomeIdlePresence::Asks::kInhibitorsOnly));
    }
#else
    (void)backend;
#endif
    return sources;
}

std::string DescribePresence(const BackendEntry* backend, int timeoutMs) {
    // Each source as the program would start it, given timeoutMs to say what it follows.
    const std::string name = backend != nullptr ? backend->name : std::string();
    const IdleSource kind = backend != nullptr ? backend->idle : IdleSource::kNone;
    std::vector<std::function<bool()>> settled;
    std::string idle, source;
    std::unique_ptr<IPresence> desktop;
    if (backend != nullptr && kind != IdleSource::kGnome) {
        Result<DesktopIdle> opened = OpenPresence(*backend);
        if (opened) {
            desktop = std::move(opened.value().presence);
            source = std::move(opened.value().source);
        } else {
            idle = opened.error().message;
        }
    }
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
    if (kind == IdleSource::kGnome) {
        gnome = StartGnomeIdle(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    }
#ifndef VESMAR_INHIBITORS
    if (kind == IdleSource::kX11ScreenSaver) {
        gnome = StartGnomeIdle(CGnomeIdlePresence::Asks::kInhibitorsOnly);
    }
#endif
    if (gnome) settled.push_back([&gnome] { return gnome->settled(); });
#endif
#ifdef VESMAR_INHIBITORS
    CNoProcessNames names;
    CFocusedProgramNote focus;
    std::unique_ptr<CSessionBusInhibitors> inhibitors;
    if (desktop && IdleIgnoresInhibitors(*backend)) {
        inhibitors =
            std::make_unique<CSessionBusInhibitors>(std::make_unique<CNoIdle>(), names, focus);
        settled.push_back([&inhibitors] { return inhibitors->settled(); });
    }
#endif
#if defined(VESMAR_LOGIND) || defined(VESMAR_BACKEND_GNOME) || defined(VESMAR_INHIBITORS)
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
    } else if (kind == IdleSource::kX11ScreenSaver && desktop) {
        text += name + " (its own idle time)\n";
#ifdef VESMAR_BACKEND_GNOME
    } else if (kind == IdleSource::kGnome) {
        text += name + " (" + gnome->idleTimeStatus() + ")\n";
#endif
    } else if (desktop) {
        text += name + " (" + source + ")\n";
    } else {
        text += "none (" + idle + ")\n";
    }
    if (backend != nullptr && (desktop || kind == IdleSource::kGnome)) {
        text += "Idle inhibitors: ";
#ifdef VESMAR_INHIBITORS
        if (inhibitors) text += inhibitors->Describe();
#endif
#ifdef VESMAR_BACKEND_GNOME
        if (gnome) text += gnome->inhibitorsStatus();
#endif
        if (!IdleIgnoresInhibitors(*backend) && kind != IdleSource::kGnome) {
            text += "those the idle source of " + name + " respects";
        }
#ifndef VESMAR_INHIBITORS
#ifndef VESMAR_BACKEND_GNOME
        if (IdleIgnoresInhibitors(*backend)) text += "none (not built in)";
#endif
#endif
        text += "\n";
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
    return text + "\nSuspends also: the gap between CLOCK_MONOTONIC and CLOCK_BOOTTIME\n";
}

CPresenceSource::CPresenceSource(const BackendEntry* backend, IProcessInfo& processes) {
    // The desktop's own source first: its idle time is trusted before any other's. Where that
    // idle time knows nothing of the inhibitors, they are asked on the session bus beside it.
    if (backend != nullptr) {
        Result<DesktopIdle> opened = OpenPresence(*backend);
        std::unique_ptr<IPresence> desktop;
        if (opened) {
            desktop = std::move(opened.value().presence);
        } else {
            m_strNoIdle = opened.error().message;
        }
#ifdef VESMAR_INHIBITORS
        if (desktop && IdleIgnoresInhibitors(*backend)) {
            desktop =
                std::make_unique<CSessionBusInhibitors>(std::move(desktop), processes, m_focus);
        }
#else
        (void)processes;
#endif
        Add(std::move(desktop));
    }
    for (std::unique_ptr<IPresence>& source : OpenSessionPresences(backend)) {
        Add(std::move(source));
    }
}

CPresenceSource::~CPresenceSource() = default;

void CPresenceSource::Add(std::unique_ptr<IPresence> source) {
    if (!source) return;
    m_combined.Add(source.get());
    m_sources.push_back(std::move(source));
}

}  // namespace vesmar
