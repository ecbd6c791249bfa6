// A clock for tests: the time is whatever the test sets; local time follows the process's TZ,
// which ScopedTimeZone pins for the length of a test.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PosixClock.h"

namespace vesmar {

class FakeClock : public PosixClock {
  public:
    explicit FakeClock(TimeValue now = 0) : m_now(now) {}

    TimeValue Now() const override { return m_now; }
    void Set(TimeValue now) { m_now = now; }
    void Advance(TimeValue seconds) { m_now += seconds; }

  private:
    TimeValue m_now;
};

// Sets TZ for its lifetime and restores the previous value afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> m_previous;
};

}  // namespace vesmar
