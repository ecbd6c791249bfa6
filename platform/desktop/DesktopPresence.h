// Where the program hears whether the user is there: the desktop's own source, chosen per
// backend (the time since the last input and the idle inhibitors, and on X11 the server's screen
// saver), made aware of idle inhibitors where it is not (X11: the desktop's inhibitor services,
// or the focused program's media player), and the session's (logind: the screen lock and the
// suspends; the screen savers on the session bus: the lock), put together in one presence source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/CombinedPresence.h"
#include "platform/DesktopBackend.h"
#include "platform/DesktopSelection.h"
#include "platform/FocusedProgram.h"
#include "platform/Presence.h"
#include "platform/Result.h"

namespace vesmar {

// The desktop's idle source, opened, and what the idle time comes from where that is more than
// the backend's own name.
struct DesktopIdle {
    std::unique_ptr<IPresence> presence;
    std::string source;
};

// The desktop's word on the user being there for backend, from the source its entry names; an
// error where Vesmar has none, and then time without input counts, as it always did.
Result<DesktopIdle> OpenPresence(const BackendEntry& backend);

// The sources every desktop gets beside its own, started: logind on the system bus (the lock and
// the suspends) and the screen savers on the session bus (the lock). Each tells nothing, and
// prints nothing, where its service is absent; none is returned that this build lacks.
std::vector<std::unique_ptr<IPresence>> OpenSessionPresences(const BackendEntry* backend);

// What `vesmar --diagnose` prints about them: the idle source for backend (or none, and why),
// where the idle inhibitors come from, and what logind and the screen savers are followed for,
// waiting for their answers at most timeoutMs.
std::string DescribePresence(const BackendEntry* backend, int timeoutMs);

// Every source for the backend in use (the desktop's first, none while no backend sees the
// windows), owned here and heard as one.
class CPresenceSource {
  public:
    // backend is the table's entry of the backend in use, null when none sees the windows.
    // processes names the media players' programs; it must outlive this.
    CPresenceSource(const BackendEntry* backend, IProcessInfo& processes);
    ~CPresenceSource();
    CPresenceSource(const CPresenceSource&) = delete;
    CPresenceSource& operator=(const CPresenceSource&) = delete;

    IPresence& presence() { return m_combined; }
    // Where the recorder leaves the focused window's program each tick, for the sources that
    // judge by it (see CActivitySampler::NoteFocusIn).
    CFocusedProgramNote& focus() { return m_focus; }
    // Why the desktop tells no idle time, for the one message that says so; empty when it does
    // or when there is no backend at all.
    const std::string& noIdle() const { return m_strNoIdle; }

  private:
    // Keeps source and hears it after those added before (null is ignored).
    void Add(std::unique_ptr<IPresence> source);

    std::string m_strNoIdle;
    CFocusedProgramNote m_focus;
    std::vector<std::unique_ptr<IPresence>> m_sources;
    CCombinedPresence m_combined;
};

}  // namespace vesmar
