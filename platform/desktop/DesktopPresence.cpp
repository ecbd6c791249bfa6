#include "platform/desktop/DesktopPresence.h"

// CMake defines VESMAR_BACKEND_<NAME> for each backend built, as for the table of backends,
// VESMAR_LOGIND when the logind source is built and VESMAR_INHIBITORS when the session-bus
// inhibitor sources are.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/XcbPresence.h"
#endif
#ifdef VESMAR_LOGIND
#include <QDBusConnection>

#include "platform/linux/LogindPresence.h"
#endif
#ifdef VESMAR_INHIBITORS
#include <QDBusConnection>

#include "platform/InhibitorAwareIdle.h"
#include "platform/linux/InhibitQuery.h"
#include "platform/linux/MprisWatch.h"
#endif

namespace vesmar {
namespace {

// The desktops whose idle time counts input only, so that the inhibitors are asked apart: X11's
// MIT-SCREEN-SAVER knows nothing of them.
bool IdleIgnoresInhibitors(const IDesktopBackend& backend) { return backend.Name() == "x11"; }

#ifdef VESMAR_INHIBITORS
constexpr char kPlayersName[] = "the focused program's media player (MPRIS)";

// An idle source made aware of the inhibitors on the session bus; owns every part.
class CSessionBusInhibitors : public IPresence {
  public:
    CSessionBusInhibitors(std::unique_ptr<IPresence> idle, IProcessInfo& processes,
                          const CFocusedProgramNote& focus)
        : m_pIdle(std::move(idle)),
          m_query(QDBusConnection::sessionBus()),
          m_players(QDBusConnection::sessionBus(), processes, focus),
          m_aware(*m_pIdle, {&m_query}, &m_players, kPlayersName) {
        m_query.Start();
        m_players.Start();
    }

    PresenceReading Read() override { return m_aware.Read(); }

  private:
    std::unique_ptr<IPresence> m_pIdle;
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

std::string DescribeInhibitors(const IDesktopBackend& backend, int timeoutMs) {
    if (!IdleIgnoresInhibitors(backend)) return "left to the idle source of " + backend.Name();
#ifdef VESMAR_INHIBITORS
    CInhibitQuery query(QDBusConnection::sessionBus());
    CNoProcessNames names;
    CFocusedProgramNote focus;
    CMprisWatch players(QDBusConnection::sessionBus(), names, focus);
    query.Start();
    players.Start();
    query.WaitUntilSettled(timeoutMs);
    players.WaitUntilSettled(timeoutMs);
    CNoIdle idle;
    CInhibitorAwareIdle aware(idle, {&query}, &players, players.status());
    std::string text = aware.Describe();
    return query.answering() ? text : text + "; " + query.status();
#else
    (void)timeoutMs;
    return "none (not built in); a video without input counts as time away";
#endif
}

}  // namespace

std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot) {
#ifdef VESMAR_BACKEND_X11
    if (backend.Name() == "x11") {
        auto presence = std::make_unique<XcbPresence>(std::string());
        if (presence->available()) return presence;
        whyNot = "the X server has no MIT-SCREEN-SAVER extension";
        return nullptr;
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
        std::string whyNot;
        const bool idle = OpenPresence(*backend, whyNot) != nullptr;
        text += idle ? backend->Name() + " (its own idle time)\n" : "none (" + whyNot + ")\n";
        if (idle) text += "Idle inhibitors: " + DescribeInhibitors(*backend, timeoutMs) + "\n";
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
                                               IProcessInfo& processes,
                                               const CFocusedProgramNote& focus,
                                               std::string& whyNot) {
    if (backend == nullptr) return nullptr;
    std::unique_ptr<IPresence> idle = OpenPresence(*backend, whyNot);
#ifdef VESMAR_INHIBITORS
    if (idle && IdleIgnoresInhibitors(*backend)) {
        return std::make_unique<CSessionBusInhibitors>(std::move(idle), processes, focus);
    }
#else
    (void)processes;
    (void)focus;
#endif
    return idle;
}

}  // namespace

CPresenceSource::CPresenceSource(const IDesktopBackend* backend, IProcessInfo& processes)
    : m_pDesktop(OpenDesktopPresence(backend, processes, m_focus, m_strNoIdle)),
      m_pSession(OpenSessionPresence()),
      m_combined(m_pDesktop.get(), m_pSession.get()) {}

CPresenceSource::~CPresenceSource() = default;

}  // namespace vesmar
