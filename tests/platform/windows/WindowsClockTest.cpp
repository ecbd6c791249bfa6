// The Windows clock: local time through the system's zone rules for a zone handed in, checked at
// the changes of offset and, over a whole year, against the test clock's own zone rules, so the
// tests that pin a zone mean the same on Windows as on Linux.
#include "platform/windows/WindowsClock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/fake/FakeClock.h"

namespace vesmar {
namespace {

// A zone as Windows describes it: minutes west of UTC, the daylight saving's extra minutes west,
// and the two changes as "day-th weekday of month at hour" (day 5 is the last).
struct Change {
    WORD month, weekday, day, hour, minute;
};
TIME_ZONE_INFORMATION Zone(LONG bias, LONG daylightBias = 0, Change toStandard = {},
                           Change toDaylight = {}) {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = bias;
    zone.DaylightBias = daylightBias;
    zone.StandardDate = SYSTEMTIME{0,
                                   toStandard.month,
                                   toStandard.weekday,
                                   toStandard.day,
                                   toStandard.hour,
                                   toStandard.minute,
                                   0,
                                   0};
    zone.DaylightDate = SYSTEMTIME{0,
                                   toDaylight.month,
                                   toDaylight.weekday,
                                   toDaylight.day,
                                   toDaylight.hour,
                                   toDaylight.minute,
                                   0,
                                   0};
    return zone;
}

struct NamedZone {
    const char* name;  // as ScopedTimeZone takes it
    TIME_ZONE_INFORMATION windows;
};

const NamedZone kZones[] = {
    {"UTC", Zone(0)},
    {"Europe/Berlin", Zone(-60, -60, {10, 0, 5, 3, 0}, {3, 0, 5, 2, 0})},
    {"America/New_York", Zone(300, -60, {11, 0, 1, 2, 0}, {3, 0, 2, 2, 0})},
    {"Australia/Lord_Howe", Zone(-630, -30, {4, 0, 1, 2, 0}, {10, 0, 1, 2, 0})},
    {"Pacific/Kiritimati", Zone(-840)},
    {"Pacific/Pago_Pago", Zone(660)},
};

const TIME_ZONE_INFORMATION& WindowsZone(std::string_view name) {
    for (const NamedZone& zone : kZones) {
        if (zone.name == name) return zone.windows;
    }
    throw std::invalid_argument("no such zone");
}

std::string Text(const std::optional<LocalTime>& t) {
    if (!t) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wd%d", t->year, t->month,
                  t->day, t->hour, t->minute, t->second, t->weekday);
    return text;
}

TEST(WindowsClockTest, ChangesOfOffsetFallWhereTheZoneSays) {
    struct Case {
        const char* zone;
        TimeValue t;
        const char* local;
    };
    const Case cases[] = {
        {"UTC", 0, "1970-01-01 00:00:00 wd4"},
        {"Europe/Berlin", 1806195599, "2027-03-28 01:59:59 wd0"},  // the last second of winter
        {"Europe/Berlin", 1806195600, "2027-03-28 03:00:00 wd0"},
        {"Europe/Berlin", 1824944399, "2027-10-31 02:59:59 wd0"},  // the hour that comes twice
        {"Europe/Berlin", 1824944400, "2027-10-31 02:00:00 wd0"},
        {"America/New_York", 1805007599, "2027-03-14 01:59:59 wd0"},
        {"America/New_York", 1805007600, "2027-03-14 03:00:00 wd0"},
        {"Australia/Lord_Howe", 1806764399, "2027-04-04 01:59:59 wd0"},  // half an hour back
        {"Australia/Lord_Howe", 1806764400, "2027-04-04 01:30:00 wd0"},
        {"Australia/Lord_Howe", 1822490999, "2027-10-03 01:59:59 wd0"},
        {"Australia/Lord_Howe", 1822491000, "2027-10-03 02:30:00 wd0"},
        {"Pacific/Kiritimati", 1806195600, "2027-03-28 15:00:00 wd0"},
        {"Pacific/Pago_Pago", 1806195600, "2027-03-27 14:00:00 wd6"},
        {"UTC", kLastConvertibleTime, "3000-12-31 23:59:59 wd3"},
        {"UTC", -1, "none"},
        {"UTC", kLastConvertibleTime + 1, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.t));
        const WindowsClock clock(WindowsZone(c.zone));
        EXPECT_EQ(Text(clock.ToLocal(c.t)), c.local);
    }
}

// Every three hours and a half of 2026 to 2028, and each second around every hour, the
// system's conversion and the test clock's agree.
TEST(WindowsClockTest, AgreesWithTheTestClocksZoneRules) {
    constexpr TimeValue kFrom = 1767225600;  // 2026-01-01 00:00 UTC
    constexpr TimeValue kTo = 1830297600;    // 2028-01-01 00:00 UTC
    for (const NamedZone& zone : kZones) {
        SCOPED_TRACE(zone.name);
        const WindowsClock clock(zone.windows);
        const ScopedTimeZone pinned(zone.name);
        const FakeClock testClock;
        int disagreements = 0;
        for (TimeValue t = kFrom; t < kTo && disagreements < 5; t += 3 * 3600 + 1800) {
            for (const TimeValue instant : {t, t - (t % 3600) - 1, t - (t % 3600)}) {
                const std::string windows = Text(clock.ToLocal(instant));
                const std::string expected = Text(testClock.ToLocal(instant));
                if (windows != expected) {
                    ADD_FAILURE() << instant << ": " << windows << " != " << expected;
                    ++disagreements;
                }
            }
        }
    }
}

TEST(WindowsClockTest, NowIsTheSystemTime) {
    const WindowsClock clock;
    const TimeValue before = static_cast<TimeValue>(std::time(nullptr));
    const TimeValue now = clock.Now();
    const TimeValue after = static_cast<TimeValue>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // The system's own zone converts too.
    EXPECT_TRUE(clock.ToLocal(now).has_value());
}

TEST(WindowsClockTest, FileTimeTicksRoundTrip) {
    EXPECT_EQ(FileTimeTicks(0), 116444736000000000ull);  // 1970 in FILETIME's steps since 1601
    for (const TimeValue t : {TimeValue{0}, TimeValue{1806195600}, kLastConvertibleTime})
        EXPECT_EQ(FromFileTimeTicks(FileTimeTicks(t)), t);
}

}  // namespace
}  // namespace vesmar
