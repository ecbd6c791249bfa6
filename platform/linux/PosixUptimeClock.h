// The uptime clocks of Linux: CLOCK_MONOTONIC (stops in a suspend) and CLOCK_BOOTTIME (does not).
#pragma once

#include "platform/UptimeClock.h"

namespace vesmar {

class PosixUptimeClock : public IUptimeClock {
  public:
    UptimeReading Read() const override;
};

}  // namespace vesmar
