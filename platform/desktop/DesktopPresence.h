// Where the program hears whether the user is there: the desktop's own source, chosen per
// backend (the time since the last input, and on X11 the server's screen saver), and the
// session's (logind: the screen lock and the suspends), put together in one presence source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/CombinedPresence.h"
#include "platform/DesktopBackend.h"
#include "platform/Presence.h"

namespace vesmar {

// The desktop's word on the user being there for backend; null with whyNot set where Vesmar has
// none, and then time without input counts, as it always did.
std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot);

// logind on the system bus, started; null when this build has no logind source. It tells
// nothing, and prints nothing, where there is no system bus or no logind.
std::unique_ptr<IPresence> OpenSessionPresence();

// What `vesmar --diagnose` prints about them: the idle source for backend (or none, and why)
// and what logind is followed for, waiting for its answer at most timeoutMs.
std::string DescribePresence(const IDesktopBackend* backend, int timeoutMs);

// Every source for the backend in use (the desktop's first, none while no backend sees the
// windows), owned here and heard as one.
class CPresenceSource {
  public:
    explicit CPresenceSource(const IDesktopBackend* backend);
    CPresenceSource(const CPresenceSource&) = delete;
    CPresenceSource& operator=(const CPresenceSource&) = delete;

    IPresence& presence() { return m_combined; }
    // Why the desktop tells no idle time, for the one message that says so; empty when it does
    // or when there is no backend at all.
    const std::string& noIdle() const { return m_strNoIdle; }

  private:
    // Keeps source and hears it after those added before (null is ignored).
    void Add(std::unique_ptr<IPresence> source);

    std::string m_strNoIdle;
    std::vector<std::unique_ptr<IPresence>> m_sources;
    CCombinedPresence m_combined;
};

}  // namespace vesmar
