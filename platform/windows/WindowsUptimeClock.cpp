#include "platform/windows/WindowsUptimeClock.h"

#include <windows.h>
// After windows.h, which it needs.
#include <realtimeapiset.h>

namespace vesmar {

UptimeReading WindowsUptimeClock::Read() const {
    // The awake clock first, as on Linux: the clock that runs on is read after it, so an awake
    // machine never looks as if it slept. Both advance with the system's timer tick (about
    // 16 ms), far below the second a sleep must last to count.
    // Without the awake clock, both readings are the tick count: no sleep is ever seen, rather
    // than every tick looking like one.
    ULONGLONG unbiased = 0;
    const bool awakeRead = ::QueryUnbiasedInterruptTime(&unbiased) != FALSE;
    UptimeReading reading;
    reading.sinceBootMs = static_cast<std::int64_t>(::GetTickCount64());
    reading.awakeMs =
        awakeRead ? static_cast<std::int64_t>(unbiased / 10'000) : reading.sinceBootMs;
    return reading;
}

}  // namespace vesmar
