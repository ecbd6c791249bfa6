#include "platform/linux/PosixUptimeClock.h"

#include <time.h>

namespace vesmar {
namespace {

std::int64_t Milliseconds(clockid_t id) {
    struct timespec value {};
    if (::clock_gettime(id, &value) != 0) return 0;
    return static_cast<std::int64_t>(value.tv_sec) * 1000 + value.tv_nsec / 1000000;
}

}  // namespace

UptimeReading PosixUptimeClock::Read() const {
    // Boot time second: read after the monotonic clock, it can only be ahead by the read's own
    // length, never behind, so an awake machine never looks as if it slept.
    UptimeReading reading;
    reading.awakeMs = Milliseconds(CLOCK_MONOTONIC);
    reading.sinceBootMs = Milliseconds(CLOCK_BOOTTIME);
    return reading;
}

}  // namespace vesmar
