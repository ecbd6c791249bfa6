// The uptime clocks on Windows: the unbiased interrupt time, which stops while the machine
// sleeps or hibernates, beside the tick count, which runs on.
#pragma once

#include "platform/UptimeClock.h"

namespace vesmar {

class WindowsUptimeClock : public IUptimeClock {
  public:
    UptimeReading Read() const override;
};

}  // namespace vesmar
