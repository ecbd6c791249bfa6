// One presence source out of two: the desktop's (idle time, idle inhibitors, and on X11 the
// server's screen saver) and the session's (logind: the lock and the suspends). A desktop that
// tells no idle time leaves it unknown; the screen counts as locked when either says so.
#pragma once

#include "platform/Presence.h"

namespace vesmar {

class CCombinedPresence : public IPresence {
  public:
    // Either may be null, meaning that side tells nothing; both must outlive this.
    CCombinedPresence(IPresence* desktop, IPresence* session)
        : m_desktop(desktop), m_session(session) {}

    // Idle time and inhibitors from the desktop; locked and suspending when either says so; the
    // suspend counts added, so that a suspend either side counts changes the sum.
    PresenceReading Read() override;

  private:
    IPresence* m_desktop;
    IPresence* m_session;
};

}  // namespace vesmar
