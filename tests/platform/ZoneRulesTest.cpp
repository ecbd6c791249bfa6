// The test clock's zone rules against the C library's time-zone database: the zones the tests pin
// convert as the real zones do in the years the tests use, both ways, so a test that passes with
// the test clock means the same dates as the program would show.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "platform/fake/FakeClock.h"

namespace vesmar {
namespace {

// TZ set for the scope, to ask the C library; the previous value comes back afterwards.
class ScopedTz {
  public:
    explicit ScopedTz(const char* zone) {
        if (const char* old = ::getenv("TZ")) m_previous = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (m_previous)
            ::setenv("TZ", m_previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> m_previous;
};

std::string Text(const LocalTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wd%d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.weekday);
    return text;
}

const char* const kZones[] = {"UTC",
                              "Europe/Berlin",
                              "America/New_York",
                              "Australia/Lord_Howe",
                              "Pacific/Kiritimati",
                              "Pacific/Pago_Pago",
                              "EST5",
                              "JST-9"};

TEST(ZoneRulesTest, ToLocalAgreesWithTheZoneDatabase) {
    constexpr TimeValue kFrom = 1767225600;  // 2026-01-01 00:00 UTC
    constexpr TimeValue kTo = 1830297600;    // 2028-01-01 00:00 UTC
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const ScopedTz tz(zone);
        const ScopedTimeZone pinned(zone);
        int failures = 0;
        // Every 3.5 hours, and the last and first second of each hour reached.
        for (TimeValue t = kFrom; t < kTo && failures < 5; t += 3 * 3600 + 1800) {
            for (const TimeValue instant : {t, t - (t % 3600) - 1, t - (t % 3600)}) {
                const time_t value = static_cast<time_t>(instant);
                struct tm fields {};
                ASSERT_NE(::localtime_r(&value, &fields), nullptr);
                const LocalTime expected{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                                         fields.tm_wday,        fields.tm_hour,    fields.tm_min,
                                         fields.tm_sec};
                const std::string got = Text(TestTimeZone().ToLocal(instant));
                if (got != Text(expected)) {
                    ADD_FAILURE() << instant << ": " << got << " != " << Text(expected);
                    ++failures;
                }
            }
        }
    }
}

TEST(ZoneRulesTest, FromLocalAgreesWithMktime) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const ScopedTz tz(zone);
        const ScopedTimeZone pinned(zone);
        // Every half hour of the days of the changes in 2027, and days past a month's end.
        for (const auto& [month, day] :
             {std::pair{3, 14}, {3, 28}, {4, 4}, {10, 3}, {10, 31}, {11, 7}, {2, 31}, {12, 32}}) {
            for (int minute = 0; minute < 24 * 60; minute += 30) {
                std::tm fields{};
                fields.tm_year = 2027 - 1900;
                fields.tm_mon = month - 1;
                fields.tm_mday = day;
                fields.tm_hour = minute / 60;
                fields.tm_min = minute % 60;
                fields.tm_isdst = -1;
                const TimeValue expected = std::mktime(&fields);
                EXPECT_EQ(TestTimeZone().FromLocal(2027, month, day, minute / 60, minute % 60, 0),
                          expected)
                    << month << "-" << day << " " << minute / 60 << ":" << minute % 60;
            }
        }
    }
}

TEST(ZoneRulesTest, ParseRefusesWhatIsNoZone) {
    for (const char* text : {"", "Europe/Nowhere", "CET", "CET-1CEST,J60,M10.5.0",
                             "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.5.0", "CET-1CEST,M3.5.0,"})
        EXPECT_FALSE(ZoneRules::Parse(text).has_value()) << text;
    EXPECT_TRUE(ZoneRules::Parse("<+0545>-5:45").has_value());
}

}  // namespace
}  // namespace vesmar
