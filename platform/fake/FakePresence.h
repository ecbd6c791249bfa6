// Presence and uptime for tests: the test sets what the desktop says, advances the awake time
// and puts the machine to sleep.
#pragma once

#include "platform/Presence.h"
#include "platform/UptimeClock.h"

namespace vesmar {

class FakePresence : public IPresence {
  public:
    PresenceReading Read() override {
        ++reads;
        return reading;
    }

    // What logind's PrepareForSleep(true) and (false) would leave behind.
    void BeginSuspend() {
        reading.suspending = true;
        ++reading.suspendCount;
    }
    void EndSuspend() { reading.suspending = false; }

    PresenceReading reading;
    int reads = 0;
};

class FakeUptimeClock : public IUptimeClock {
  public:
    UptimeReading Read() const override { return m_reading; }

    void Advance(std::int64_t ms) {
        m_reading.awakeMs += ms;
        m_reading.sinceBootMs += ms;
    }
    void Sleep(std::int64_t ms) { m_reading.sinceBootMs += ms; }

  private:
    UptimeReading m_reading{1000, 1000};
};

}  // namespace vesmar
