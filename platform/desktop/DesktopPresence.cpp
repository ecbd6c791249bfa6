#include "platform/desktop/DesktopPresence.h"

// CMake defines VESMAR_BACKEND_<NAME> for each backend built, as for the table of backends, and
// VESMAR_LOGIND when the logind source is built.
#ifdef VESMAR_BACKEND_X11
#include "platform/x11/XcbPresence.h"
#endif
#ifdef VESMAR_LOGIND
#include <QDBusConnection>

#include "platform/linux/LogindPresence.h"
#endif

namespace vesmar {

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
        text += OpenPresence(*backend, whyNot) ? backend->Name() + " (its own idle time)\n"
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

CPresenceSource::CPresenceSource(const IDesktopBackend* backend) {
    // The desktop's own source first: its idle time is trusted before any other's.
    Add(OpenDesktopPresence(backend, m_strNoIdle));
    Add(OpenSessionPresence());
}

void CPresenceSource::Add(std::unique_ptr<IPresence> source) {
    if (!source) return;
    m_combined.Add(source.get());
    m_sources.push_back(std::move(source));
}

}  // namespace vesmar
