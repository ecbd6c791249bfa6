/*
 * Reads the wall clock in whole seconds with time() and splits a value into local calendar fields
 * with the reentrant localtime_r, which follows TZ.
 */
#include "platform/linux/PosixClock.h"

#include <time.h>

namespace vesmar {

TimeValue PosixClock::Now() const { return static_cast<TimeValue>(::time(nullptr)); }

std::optional<LocalTime> PosixClock::ConvertToLocal(TimeValue t) const {
    time_t value = static_cast<time_t>(t);
    struct tm fields {};
    // localtime_r returns null for a value it cannot convert, such as a year beyond what struct tm
    // holds.
    if (::localtime_r(&value, &fields) == nullptr) return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted; tm_wday (0 is Sunday) and
    // the time of day pass unchanged.
    return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_wday,
                     fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

}  // namespace vesmar
