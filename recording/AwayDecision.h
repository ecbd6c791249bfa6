// Whether a tick is time at the machine: the away threshold, the screen lock and suspends turned
// into one verdict per tick. DecideTick is the pure rule; CPresenceTracker feeds it from the
// desktop's presence source and the uptime clocks and notices the sleeps between ticks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Presence.h"
#include "platform/UptimeClock.h"

namespace vesmar {

// The state of a stretch of the day, as the timeline keeps it. The numbers are stored on disk.
enum class PresenceState : std::uint8_t {
    kActive = 0,  // credited to the focused window
    kAway = 1,    // no input for the away threshold, from the last input on
    kLocked = 2,  // the screen was locked
    kAsleep = 3,  // the machine was suspended or hibernated
    kPaused = 4,  // recording paused by the user (not produced yet)
};
inline constexpr std::uint8_t kLastPresenceState = 4;

// The name of a state as the reports write it: active, away, locked, asleep, paused.
std::string_view PresenceStateName(PresenceState state);

// Minutes without input after which the time from the last input on is away; 0 turns the
// away detection off (every tick counts, locked and asleep still do not).
inline constexpr int kDefaultAwayAfterMinutes = 5;
inline constexpr int kMinAwayAfterMinutes = 1;
inline constexpr int kMaxAwayAfterMinutes = 60;

enum class TickVerdict {
    kCredit,  // the user is there: this tick and every held one are credited
    kHold,    // no input since before this tick, threshold not reached: wait and see
    kAway,    // the threshold is reached: this tick and every held one are away
    kLocked,  // the screen is locked: nothing is credited, held ticks are away
    kAsleep,  // a suspend is under way: nothing is credited, held ticks are away
};

// The verdict for a tick of elapseMs given what the desktop says (nothing: no source, every
// tick counts). awayAfterMinutes is 0 (off) or 1..60. A tick whose period saw input is credited
// whole, so the time credited after the last input is at most one tick.
TickVerdict DecideTick(const std::optional<PresenceReading>& reading, std::int32_t elapseMs,
                       int awayAfterMinutes);

// The verdict on ticks held back when the program last ended without deciding them (it was
// killed), heldForMs after the start of the first of them, given what the desktop says at the
// first tick of the next run. kCredit when input came less than the threshold after they began
// (the threshold was not reached) or nothing tells; kAway when it was reached, or when the input
// came later (whether there was input in between is not known, and time is never made up);
// kHold while no input came since and the threshold is not reached yet.
TickVerdict DecideEarlierHeld(const std::optional<PresenceReading>& reading, std::int64_t heldForMs,
                              int awayAfterMinutes);

// Sleeps shorter than this are taken for the two clocks being read a moment apart.
inline constexpr std::int64_t kMinSleepMs = 1000;

struct TickObservation {
    TickVerdict verdict = TickVerdict::kCredit;
    // The machine slept since the previous tick (the clocks' gap grew, or a suspend was
    // announced), for sleptMs by the clocks (0 when only the announcement tells).
    bool slept = false;
    std::int64_t sleptMs = 0;
    // What the desktop said, when there is a presence source.
    std::optional<PresenceReading> reading;
};

class CPresenceTracker {
  public:
    // Either source may be null; both must outlive the tracker.
    CPresenceTracker(IPresence* presence, const IUptimeClock* uptime)
        : m_presence(presence), m_uptime(uptime) {}

    // Reads the sources once for the tick now running.
    TickObservation Observe(std::int32_t elapseMs, int awayAfterMinutes);

  private:
    IPresence* m_presence;
    const IUptimeClock* m_uptime;
    std::optional<UptimeReading> m_lastUptime;
    std::optional<std::uint64_t> m_lastSuspendCount;
};

}  // namespace vesmar
