#include "appcore/ReportViews.h"

#include <gtest/gtest.h>

#include <string>

#include "report/CalendarDate.h"

namespace vesmar {
namespace {

struct Ymd {
    int year, month, day;
};

LocalTime Date(const Ymd& d) { return DateOfDayNumber(DayNumber(d.year, d.month, d.day)); }

std::string Text(const LocalTime& d) {
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// Each step worked out on a calendar: weeks run Sunday to Saturday (2027-01-01 is a Friday,
// 2024-02-29 a Thursday), a seven-day view covers its date and the seven before it.
struct StepCase {
    const char* what;
    Period period;
    Ymd shown;
    bool current;
    int direction;
    Ymd today;
    Ymd expected;
    bool expectedCurrent;
};

constexpr StepCase kSteps[] = {
    {"day back over a month's end",
     Period::kDay,
     {2027, 3, 1},
     true,
     -1,
     {2027, 3, 1},
     {2027, 2, 28},
     false},
    {"day back onto a leap day",
     Period::kDay,
     {2024, 3, 1},
     true,
     -1,
     {2024, 3, 1},
     {2024, 2, 29},
     false},
    {"day forward onto a leap day",
     Period::kDay,
     {2024, 2, 28},
     false,
     1,
     {2024, 3, 5},
     {2024, 2, 29},
     false},
    {"day back over a year's end",
     Period::kDay,
     {2027, 1, 1},
     true,
     -1,
     {2027, 1, 1},
     {2026, 12, 31},
     false},
    {"day forward onto today",
     Period::kDay,
     {2026, 12, 31},
     false,
     1,
     {2027, 1, 1},
     {2027, 1, 1},
     true},
    {"week back over a year's end",
     Period::kWeek,
     {2027, 1, 2},
     true,
     -1,
     {2027, 1, 2},
     {2026, 12, 26},
     false},
    {"week back from the current one mid-week",
     Period::kWeek,
     {2027, 1, 1},
     true,
     -1,
     {2027, 1, 6},
     {2027, 1, 2},
     false},
    {"week forward over a year's end",
     Period::kWeek,
     {2026, 12, 26},
     false,
     1,
     {2027, 1, 20},
     {2027, 1, 2},
     false},
    {"week forward into today's week",
     Period::kWeek,
     {2027, 1, 2},
     false,
     1,
     {2027, 1, 5},
     {2027, 1, 5},
     true},
    {"seven days back over a leap day",
     Period::kSevenDays,
     {2024, 3, 4},
     true,
     -1,
     {2024, 3, 4},
     {2024, 2, 26},
     false},
    {"seven days forward over a leap day",
     Period::kSevenDays,
     {2024, 2, 25},
     false,
     1,
     {2024, 3, 20},
     {2024, 3, 3},
     false},
    {"seven days forward past today",
     Period::kSevenDays,
     {2026, 12, 28},
     false,
     1,
     {2027, 1, 2},
     {2027, 1, 2},
     true},
    {"month back onto a leap February",
     Period::kMonth,
     {2024, 3, 15},
     true,
     -1,
     {2024, 3, 15},
     {2024, 2, 29},
     false},
    {"month back from a leap February",
     Period::kMonth,
     {2024, 2, 29},
     false,
     -1,
     {2024, 5, 1},
     {2024, 1, 31},
     false},
    {"month back over a year's end",
     Period::kMonth,
     {2027, 1, 10},
     true,
     -1,
     {2027, 1, 10},
     {2026, 12, 31},
     false},
    {"month forward over a year's end",
     Period::kMonth,
     {2026, 12, 31},
     false,
     1,
     {2027, 3, 1},
     {2027, 1, 31},
     false},
    {"month forward onto a leap February",
     Period::kMonth,
     {2024, 1, 31},
     false,
     1,
     {2024, 5, 1},
     {2024, 2, 29},
     false},
    {"month forward into today's month",
     Period::kMonth,
     {2027, 1, 31},
     false,
     1,
     {2027, 2, 3},
     {2027, 2, 3},
     true},
};

TEST(StepView, StepsByThePeriodsOwnUnit) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.what);
        const auto next =
            StepView({c.period, Date(c.shown), c.current}, c.direction, Date(c.today));
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->period, c.period);
        EXPECT_EQ(Text(next->last), Text(Date(c.expected)));
        EXPECT_EQ(next->current, c.expectedCurrent);
    }
}

TEST(StepView, ForwardFromTheCurrentPeriodStops) {
    const LocalTime today = Date({2024, 2, 29});
    for (Period period : {Period::kDay, Period::kWeek, Period::kSevenDays, Period::kMonth}) {
        EXPECT_FALSE(StepView({period, today, true}, 1, today).has_value());
        EXPECT_FALSE(StepView({period, today, true}, 0, today).has_value());
    }
}

TEST(StepView, BackThenForwardReturnsToTheCurrentPeriod) {
    const LocalTime today = Date({2027, 1, 1});
    for (Period period : {Period::kDay, Period::kWeek, Period::kSevenDays, Period::kMonth}) {
        const auto back = StepView({period, today, true}, -1, today);
        ASSERT_TRUE(back.has_value());
        const auto again = StepView(*back, 1, today);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->current);
        EXPECT_EQ(Text(again->last), Text(today));
    }
}

}  // namespace
}  // namespace vesmar
