// An idle source that knows nothing of idle inhibitors (X11's MIT-SCREEN-SAVER), made aware of
// them by asking elsewhere: the desktop's own inhibitor services first, the media player of the
// focused window's program where none answers or where the one that answers sees only part of
// the inhibitors. Plain C++ over the sources; the D-Bus ones live in platform/linux/ and
// platform/gnome/.
#pragma once

#include <string>
#include <vector>

#include "platform/Presence.h"

namespace vesmar {

// Something that tells whether a program holds the desktop's idle inhibitor.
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
    // idle gives everything but the inhibitors; sources are trusted in order; fallback (may be
    // null) is taken where none of them that answers is complete. All must outlive this.
    CInhibitorAwareIdle(IPresence& idle, std::vector<IInhibitorSource*> sources,
                        IInhibitorSource* fallback);

    // Reads every source once. idle's reading, inhibited when it says so itself, when the first
    // complete source that answers says so, or else when a partial source or the fallback does.
    PresenceReading Read() override;

    // One line for --diagnose: which sources decide now.
    std::string Describe() const;

  private:
    IPresence& m_idle;
    std::vector<IInhibitorSource*> m_sources;
    IInhibitorSource* m_pFallback;
};

}  // namespace vesmar
