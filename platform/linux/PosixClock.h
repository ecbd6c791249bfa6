// The system clock, converted to local time by the C library's time-zone rules (TZ).
#pragma once

#include "platform/Clock.h"

namespace vesmar {

class PosixClock : public IClock {
  public:
    TimeValue Now() const override;

  protected:
    std::optional<LocalTime> ConvertToLocal(TimeValue t) const override;
};

}  // namespace vesmar
