// The time since the user's last input, and whether an idle inhibitor is held, worked out from a
// compositor's idle notifications. They only say "idled" once no input came for the
// notification's timeout, and "resumed" when input comes again; the program takes them in once
// per tick, so it learns of each up to a tick late. An "idled" taken in at t dates the last
// input at t - timeout; until then, and from a "resumed" on, the input is taken as now. The
// dating is late by at most the time between two readings and never early, so time is never
// taken for away sooner than it is.
//
// An inhibitor taken while the notification is idle (a video that starts by itself) leaves it
// idle: compositors stop its timer but send no "resumed", and sway 1.7 does not even send one on
// input while the inhibitor is held. So while idle, a second notification, the probe, is asked
// for now and then: one asked for under an inhibitor never goes idle, so a probe found quiet at
// two readings, each twice the timeout or more after it was asked for, means an inhibitor is
// held. Two, so that a compositor late for once is not taken for an inhibitor, which would
// credit every held tick. When a probe goes idle after that, the
// inhibitor was let go a timeout before: from there on, no input is time away again.
#pragma once

#include <cstdint>

namespace vesmar {

class CIdleEstimate {
  public:
    // timeoutMs: the timeout of the notification and of the probe.
    explicit CIdleEstimate(std::int64_t timeoutMs) : m_timeoutMs(timeoutMs) {}

    // The notification's events; seenMs is when "idled" was taken in, on a monotonic clock.
    void Idled(std::int64_t seenMs);
    void Resumed() { m_idle = false; }
    // The probe went idle, taken in at seenMs: no inhibitor held it then.
    void ProbeIdled(std::int64_t seenMs);

    // What to do with the probe at nowMs, after the events taken in then: ask for a new one (and
    // drop the one held, if any), drop the one held, or leave things as they are.
    enum class ProbeStep { kKeep, kRenew, kDrop };
    ProbeStep NextProbeStep(std::int64_t nowMs);

    // Idle by the notification's word: no input for the timeout.
    bool idle() const { return m_idle; }
    // Idle by the notification, but the probe is not (see above): an inhibitor is held, and no
    // input is no sign of absence. Counts as a reading; remembers a true answer, so that the
    // probe's going idle later dates the inhibitor's end.
    bool CheckInhibited(std::int64_t nowMs);
    // Milliseconds since the last input at nowMs (the same clock): 0 while not idle (input
    // within the timeout, or an inhibitor held since before it).
    std::int64_t MsSinceInput(std::int64_t nowMs) const;

  private:
    std::int64_t m_timeoutMs;
    std::int64_t m_lastInputMs = 0;  // while idle
    bool m_idle = false;
    bool m_probing = false;  // a probe is held
    bool m_probeIdled = false;
    std::int64_t m_probeStartMs = 0;
    int m_quietReadings = 0;        // that found the probe held quiet long enough
    bool m_inhibitionSeen = false;  // since the probe now held was asked for
};

}  // namespace vesmar
