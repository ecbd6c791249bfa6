// What the desktop tells about the user being there: time since the last input, an idle
// inhibitor held by a window (a video playing), the screen lock, and suspends. The recording
// day cycle asks once per tick, so an implementation answers from state its events keep, or from
// one cheap query.
#pragma once

#include <cstdint>
#include <optional>

namespace vesmar {

struct PresenceReading {
    // Milliseconds since the user's last keyboard or pointer input; nothing when the desktop
    // does not say.
    std::optional<std::int64_t> msSinceInput;
    // A window holds the desktop's idle inhibitor (a video player, a browser playing video), so
    // no input is no sign of absence. False where the desktop does not tell.
    bool idleInhibited = false;
    // The screen is locked, or the X server's own screen saver runs.
    bool locked = false;
    // The system announced a suspend or hibernate and has not resumed yet.
    bool suspending = false;
    // Counts the suspends announced since the source started; a change between two readings
    // means the machine slept in between, even when no clock showed it.
    std::uint64_t suspendCount = 0;
};

class IPresence {
  public:
    virtual ~IPresence() = default;

    virtual PresenceReading Read() = 0;
};

}  // namespace vesmar
