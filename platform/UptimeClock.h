// Two readings of time since boot: one that stops while the machine is suspended and one that
// does not. Their difference grows only during a suspend or hibernate, so a tick can see that the
// machine slept since the last one even when nobody announced it.
#pragma once

#include <cstdint>

namespace vesmar {

struct UptimeReading {
    std::int64_t awakeMs = 0;      // CLOCK_MONOTONIC on Linux: stops during a suspend
    std::int64_t sinceBootMs = 0;  // CLOCK_BOOTTIME on Linux: runs on during a suspend
};

class IUptimeClock {
  public:
    virtual ~IUptimeClock() = default;

    virtual UptimeReading Read() const = 0;
};

// Milliseconds the machine slept between two readings, earlier first; 0 when it did not.
inline std::int64_t SleptBetween(const UptimeReading& earlier, const UptimeReading& later) {
    const std::int64_t slept =
        (later.sinceBootMs - earlier.sinceBootMs) - (later.awakeMs - earlier.awakeMs);
    return slept > 0 ? slept : 0;
}

}  // namespace vesmar
