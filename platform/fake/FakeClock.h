// A clock for tests: the time is whatever the test sets; local time follows the test's time
// zone, which ScopedTimeZone pins for the length of a test (UTC until then). The zone is the
// clock's own, not the process's TZ, so a test gives the same dates on every system.
#pragma once

#include <optional>
#include <string_view>

#include "platform/Clock.h"

namespace vesmar {

// A time zone's rules in the form of a POSIX TZ value: a standard offset, and optionally a
// daylight-saving offset with the two yearly changes as "Mm.w.d[/time]" rules, e.g.
// "CET-1CEST,M3.5.0,M10.5.0/3" or "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0". The rules hold for
// every year, as today's rules do for the years the tests use.
class ZoneRules {
  public:
    // Nothing when text is not such a value (or names a day rule other than "M").
    static std::optional<ZoneRules> Parse(std::string_view text);

    // Seconds east of UTC at the instant t.
    int OffsetAt(TimeValue t) const;
    // The local calendar fields of t (any t; no range limit).
    LocalTime ToLocal(TimeValue t) const;
    // The instant of a local time, as mktime with tm_isdst -1 finds it: of a time that occurs
    // twice, the first; a time skipped by a change is read with the offset before the change.
    // Out-of-range fields carry over (day 32 is the next month's first).
    TimeValue FromLocal(int year, int month, int day, int hour, int minute, int second) const;

  private:
    struct Change {
        int month = 0, week = 0, weekday = 0;  // Mm.w.d
        int secondOfDay = 7200;                // local time of the change, 02:00 by default
    };
    // The instant of change in year, in UTC, when the offset before it is offsetBefore.
    static TimeValue ChangeInstant(const Change& change, int year, int offsetBefore);

    int m_standardOffset = 0;  // seconds east of UTC
    std::optional<int> m_daylightOffset;
    Change m_start, m_end;
};

// The zone the fake clocks of this process convert in.
const ZoneRules& TestTimeZone();

class FakeClock : public IClock {
  public:
    explicit FakeClock(TimeValue now = 0) : m_now(now) {}

    TimeValue Now() const override { return m_now; }
    void Set(TimeValue now) { m_now = now; }
    void Advance(TimeValue seconds) { m_now += seconds; }

  protected:
    std::optional<LocalTime> ConvertToLocal(TimeValue t) const override {
        return TestTimeZone().ToLocal(t);
    }

  private:
    TimeValue m_now;
};

// Pins the test's time zone for its lifetime and restores the previous one afterwards. zone is
// a zone name the tests use ("Europe/Berlin", "America/New_York", ...) or a POSIX TZ value
// ("EST5", "UTC0"); any other text ends the test program, since its dates would be wrong.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    ZoneRules m_previous;
};

}  // namespace vesmar
