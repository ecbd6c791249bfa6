// Where the program hears whether the user is there: the desktop's own source, chosen per
// backend (the time since the last input, and on X11 the server's screen saver), and the
// session's (logind: the screen lock and the suspends), put together in one presence source.
#pragma once

#include <memory>
#include <string>

#include "platform/CombinedPresence.h"
#include "platform/DesktopBackend.h"
#include "platform/Presence.h"

namespace vesmar {

// The desktop's word on the user being there for backend; null with whyNot set where Vesmar has
// none, and then time without input counts, as it always did. source, when given, is set to
// what the idle time comes from where that is more than the backend's own name.
std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot,
                                        std::string* source = nullptr);

// logind on the system bus, started; null when this build has no logind source. It tells
// nothing, and prints nothing, where there is no system bus or no logind.
std::unique_ptr<IPresence> OpenSessionPresence();

// What `vesmar --diagnose` prints about them: the idle source for backend (or none, and why)
// and what logind is followed for, waiting for its answer at most timeoutMs.
std::string DescribePresence(const IDesktopBackend* backend, int timeoutMs);

// Both sources for the backend in use (none while no backend sees the windows), as one.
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
    std::string m_strNoIdle;
    std::unique_ptr<IPresence> m_pDesktop;
    std::unique_ptr<IPresence> m_pSession;
    CCombinedPresence m_combined;
};

}  // namespace vesmar
