// Current time and its local calendar fields.
// The recording day cycle, the log file names and the report periods all go through this seam, so
// tests can pin any instant in any time zone.
#pragma once

#include <cstdint>
#include <optional>

namespace vesmar {

// Signed seconds since 1970-01-01 00:00 UTC.
using TimeValue = std::int64_t;

// The first and last instants that convert to local time; outside them a conversion fails.
inline constexpr TimeValue kFirstConvertibleTime = 0;           // 1970-01-01 00:00:00 UTC
inline constexpr TimeValue kLastConvertibleTime = 32535215999;  // 3000-12-31 23:59:59 UTC

struct LocalTime {
    int year = 0;     // e.g. 2027
    int month = 0;    // 1..12
    int day = 0;      // day of month, 1..31
    int weekday = 0;  // 0..6, Sunday is 0
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class IClock {
  public:
    virtual ~IClock() = default;

    virtual TimeValue Now() const = 0;

    // Local calendar fields of t, or nothing when t lies outside the convertible range or the
    // system cannot convert it.
    std::optional<LocalTime> ToLocal(TimeValue t) const {
        if (t < kFirstConvertibleTime || t > kLastConvertibleTime) return std::nullopt;
        return ConvertToLocal(t);
    }

  protected:
    virtual std::optional<LocalTime> ConvertToLocal(TimeValue t) const = 0;
};

}  // namespace vesmar
