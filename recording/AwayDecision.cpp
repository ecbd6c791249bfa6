#include "recording/AwayDecision.h"

namespace vesmar {

std::string_view PresenceStateName(PresenceState state) {
    switch (state) {
        case PresenceState::kActive:
            return "active";
        case PresenceState::kAway:
            return "away";
        case PresenceState::kLocked:
            return "locked";
        case PresenceState::kAsleep:
            return "asleep";
        case PresenceState::kPaused:
            return "paused";
    }
    return "unknown";
}

TickVerdict DecideTick(const std::optional<PresenceReading>& reading, std::int32_t elapseMs,
                       int awayAfterMinutes) {
    if (!reading) return TickVerdict::kCredit;
    if (reading->suspending) return TickVerdict::kAsleep;
    if (reading->locked) return TickVerdict::kLocked;
    if (awayAfterMinutes <= 0 || reading->idleInhibited || !reading->msSinceInput) {
        return TickVerdict::kCredit;
    }
    const std::int64_t idle = *reading->msSinceInput;
    if (idle < elapseMs) return TickVerdict::kCredit;
    const std::int64_t thresholdMs = static_cast<std::int64_t>(awayAfterMinutes) * 60 * 1000;
    return idle >= thresholdMs ? TickVerdict::kAway : TickVerdict::kHold;
}

TickVerdict DecideEarlierHeld(const std::optional<PresenceReading>& reading, std::int64_t heldForMs,
                              int awayAfterMinutes) {
    if (!reading) return TickVerdict::kCredit;
    if (reading->suspending || reading->locked) return TickVerdict::kAway;
    if (awayAfterMinutes <= 0 || reading->idleInhibited || !reading->msSinceInput) {
        return TickVerdict::kCredit;
    }
    const std::int64_t idle = *reading->msSinceInput;
    const std::int64_t thresholdMs = static_cast<std::int64_t>(awayAfterMinutes) * 60 * 1000;
    if (idle < heldForMs) {
        // Input came after they began: in time, or too late to know.
        return heldForMs - idle < thresholdMs ? TickVerdict::kCredit : TickVerdict::kAway;
    }
    return heldForMs >= thresholdMs ? TickVerdict::kAway : TickVerdict::kHold;
}

TickObservation CPresenceTracker::Observe(std::int32_t elapseMs, int awayAfterMinutes) {
    TickObservation observation;
    std::optional<PresenceReading> reading;
    if (m_presence != nullptr) {
        reading = m_presence->Read();
        if (m_lastSuspendCount && *m_lastSuspendCount != reading->suspendCount) {
            observation.slept = true;
        }
        m_lastSuspendCount = reading->suspendCount;
    }
    if (m_uptime != nullptr) {
        const UptimeReading now = m_uptime->Read();
        if (m_lastUptime) {
            const std::int64_t slept = SleptBetween(*m_lastUptime, now);
            if (slept >= kMinSleepMs) {
                observation.slept = true;
                observation.sleptMs = slept;
            }
        }
        m_lastUptime = now;
    }
    observation.verdict = DecideTick(reading, elapseMs, awayAfterMinutes);
    observation.reading = reading;
    return observation;
}

}  // namespace vesmar
