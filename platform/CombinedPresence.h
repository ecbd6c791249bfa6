// Several presence sources heard as one: the desktop's (idle time, idle inhibitors, and on X11
// the server's screen saver), logind's (the lock and the suspends), and the session bus's (the
// screen savers' lock, GNOME's inhibitors). The first source that tells an idle time gives it;
// a source that tells none leaves it to the next. The screen counts as locked when any says so.
#pragma once

#include <utility>
#include <vector>

#include "platform/Presence.h"

namespace vesmar {

class CCombinedPresence : public IPresence {
  public:
    // Sources in the order their idle times are trusted; null entries tell nothing. Each must
    // outlive this.
    explicit CCombinedPresence(std::vector<IPresence*> sources = {})
        : m_sources(std::move(sources)) {}
    CCombinedPresence(IPresence* first, IPresence* second)
        : CCombinedPresence(std::vector<IPresence*>{first, second}) {}

    // Adds a source after those already there (null is ignored).
    void Add(IPresence* source) {
        if (source != nullptr) m_sources.push_back(source);
    }

    // Reads every source once. Idle time from the first that tells it; idle inhibited, locked
    // and suspending when any says so; the suspend counts added, so that a suspend any source
    // counts changes the sum.
    PresenceReading Read() override;

  private:
    std::vector<IPresence*> m_sources;
};

}  // namespace vesmar
