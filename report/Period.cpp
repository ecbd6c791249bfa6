/*
 * Computes period boundaries by turning dates into day numbers, shifting them and turning them
 * back, so month lengths and year ends come from the calendar functions and not from clock
 * arithmetic. PeriodFirstDate steps back from a last date, UnitLastDate steps forward to the end
 * of its calendar unit, and the previous and next period ends are built from these two.
 */
#include "report/Period.h"

#include <cstdint>

#include "report/CalendarDate.h"

namespace vesmar {
namespace {

LocalTime DaysAfter(const LocalTime& date, std::int64_t days) {
    return DateOfDayNumber(DayNumber(date) + days);
}

// The last date of the week or month that date falls in; date itself for the other periods.
LocalTime UnitLastDate(Period period, const LocalTime& date) {
    switch (period) {
        case Period::kWeek:
            // Weekday 0 is the Sunday, so a Wednesday (3) moves 3 days on, to the Saturday.
            return DaysAfter(date, 6 - date.weekday);
        case Period::kMonth: {
            const bool december = date.month == 12;
            // The month's last day is the day before the 1st of the next month; December rolls
            // over to January of the following year.
            const LocalTime first = DateOfDayNumber(
                DayNumber(december ? date.year + 1 : date.year, december ? 1 : date.month + 1, 1));
            return DaysAfter(first, -1);
        }
        case Period::kYear:
            return DateOfDayNumber(DayNumber(date.year, 12, 31));
        case Period::kDay:
        case Period::kSevenDays:
            break;
    }
    return date;
}

}  // namespace

LocalTime PeriodFirstDate(Period period, const LocalTime& last) {
    std::int64_t daysBack = 0;
    switch (period) {
        case Period::kDay:
            break;
        case Period::kWeek:
            daysBack = last.weekday;
            break;
        case Period::kSevenDays:
            daysBack = 7;
            break;
        case Period::kMonth:
            daysBack = last.day - 1;
            break;
        case Period::kYear:
            daysBack = DayNumber(last) - DayNumber(last.year, 1, 1);
            break;
    }
    return DaysAfter(last, -daysBack);
}

LocalTime PreviousPeriodLast(Period period, const LocalTime& last) {
    switch (period) {
        case Period::kSevenDays:
            return DaysAfter(last, -7);
        case Period::kDay:
        case Period::kWeek:
        case Period::kMonth:
        case Period::kYear:
            break;
    }
    return DaysAfter(PeriodFirstDate(period, last), -1);
}

LocalTime NextPeriodLast(Period period, const LocalTime& last) {
    switch (period) {
        case Period::kSevenDays:
            return DaysAfter(last, 7);
        case Period::kDay:
        case Period::kWeek:
        case Period::kMonth:
        case Period::kYear:
            break;
    }
    // The day after the end of last's unit starts the next unit, and that unit's end is returned:
    // from any day of a week, this gives the Saturday of the following week.
    return UnitLastDate(period, DaysAfter(UnitLastDate(period, last), 1));
}

}  // namespace vesmar
