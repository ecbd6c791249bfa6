/*
 * Checks the day-number calendar. DayNumber counts days from the first case's date, which is day
 * 0, with negative numbers before it. DateOfDayNumber turns a number back into a date with its
 * weekday, and IsValidDate applies month lengths and leap years.
 */
#include "report/CalendarDate.h"

#include <gtest/gtest.h>

namespace vesmar {
namespace {

TEST(CalendarDate, KnownDates) {
    const struct {
        int year, month, day;
        std::int64_t number;
        int weekday;
    } cases[] = {
        {1970, 1, 1, 0, 4},       {1969, 12, 31, -1, 3},    {2000, 2, 29, 11016, 2},
        {2027, 3, 5, 20882, 5},   {2026, 12, 27, 20814, 0}, {3000, 12, 31, 376564, 3},
        {1600, 3, 1, -135080, 3},
    };
    // Each case is checked both ways, weekday included, across negative numbers, a leap day and
    // dates centuries apart.
    for (const auto& c : cases) {
        EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number) << c.year << "-" << c.month;
        const LocalTime date = DateOfDayNumber(c.number);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        EXPECT_EQ(date.weekday, c.weekday) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(CalendarDate, ConsecutiveDayNumbersWalkEveryDateOnce) {
    // From 1900 to 3100 each day number gives the date after the previous one.
    LocalTime previous = DateOfDayNumber(DayNumber(1900, 1, 1));
    // The walk covers about 440,000 days, so ASSERT stops at the first wrong step instead of
    // flooding the output.
    for (std::int64_t n = DayNumber(1900, 1, 1) + 1; n <= DayNumber(3100, 12, 31); ++n) {
        const LocalTime date = DateOfDayNumber(n);
        const bool nextDay = date.year == previous.year && date.month == previous.month &&
                             date.day == previous.day + 1;
        const bool nextMonth =
            date.day == 1 && (date.month == previous.month + 1 ||
                              (date.month == 1 && date.year == previous.year + 1));
        // A step may leave the month only when the previous date plus one day is not a valid date.
        ASSERT_TRUE(nextDay ||
                    (nextMonth && !IsValidDate(previous.year, previous.month, previous.day + 1)))
            << n;
        ASSERT_TRUE(IsValidDate(date.year, date.month, date.day));
        ASSERT_EQ(DayNumber(date), n);
        ASSERT_EQ(date.weekday, (previous.weekday + 1) % 7);
        previous = date;
    }
}

TEST(CalendarDate, ValidDates) {
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    EXPECT_FALSE(IsValidDate(2027, 2, 29));
    // A century year is a leap year only when it is divisible by 400, which this check and the
    // next one cover.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(2027, 4, 31));
    EXPECT_FALSE(IsValidDate(2027, 13, 1));
    EXPECT_FALSE(IsValidDate(2027, 0, 1));
    EXPECT_FALSE(IsValidDate(2027, 1, 0));
}

}  // namespace
}  // namespace vesmar
