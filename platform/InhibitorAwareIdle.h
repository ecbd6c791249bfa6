// An idle source that knows nothing of idle inhibitors (X11's MIT-SCREEN-SAVER), made aware of
// them by asking elsewhere: the desktop's own inhibitor services first, the media player of the
// focused window's program where none answers or where the one that answers sees only part of
// the inhibitors. Plain C++ over the sources; the D-Bus ones live in platform/linux/.
#pragma once

#include <string>
#include <vector>

#include "platform/Presence.h"

namespace vesmar {

// A desktop service that tells whether a program holds its idle inhibitor.
class IInhibitorSource : public IPresence {
  public:
    // It has answered and stands by its answer; before that, or once it is gone, it is passed by.
    virtual bool answering() const = 0;
    // Its answer covers every inhibitor of the desktop. A partial one (Xfce's HasInhibit, which
    // misses what goes to the screen saver) is taken together with the fallback.
    virtual bool complete() const = 0;
    // What it asks, for --diagnose.
    virtual std::string status() const = 0;
};

class CInhibitorAwareIdle : public IPresence {
  public:
    // idle gives everything but the inhibitors; sources are asked in order; fallback (may be
    // null) is asked where none of them is complete. All must outlive this.
    CInhibitorAwareIdle(IPresence& idle, std::vector<IInhibitorSource*> sources,
                        IPresence* fallback, std::string fallbackName);

    // idle's reading, inhibited when it says so itself, when the first complete source that
    // answers says so, or when a partial source or the fallback says so.
    PresenceReading Read() override;

    // One line for --diagnose: which source decides now.
    std::string Describe() const;

  private:
    IPresence& m_idle;
    std::vector<IInhibitorSource*> m_sources;
    IPresence* m_pFallback;
    std::string m_strFallbackName;
};

}  // namespace vesmar
