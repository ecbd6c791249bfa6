// The system clock, converted to local time by the Windows time-zone rules: the user's own zone,
// or a zone handed in (the seam tests use, since the C runtime ignores zone names in TZ).
#pragma once

#include <windows.h>

#include <optional>

#include "platform/Clock.h"

namespace vesmar {

class WindowsClock : public IClock {
  public:
    // Without zone, local time follows the system's current zone setting.
    explicit WindowsClock(std::optional<TIME_ZONE_INFORMATION> zone = std::nullopt)
        : m_zone(zone) {}

    TimeValue Now() const override;

  protected:
    std::optional<LocalTime> ConvertToLocal(TimeValue t) const override;

  private:
    std::optional<TIME_ZONE_INFORMATION> m_zone;
};

// FILETIME's 100-nanosecond steps since 1601 from seconds since 1970, and back.
std::uint64_t FileTimeTicks(TimeValue t);
TimeValue FromFileTimeTicks(std::uint64_t ticks);

}  // namespace vesmar
