// The periods of the statistics views as calendar arithmetic: which dates a period covers, and
// where the period before or after it ends. Counted in whole calendar days, whatever the clocks
// did.
#pragma once

#include "platform/Clock.h"

namespace vesmar {

// kDay is the last date alone; kYear runs from 1 January.
enum class Period { kDay, kWeek, kSevenDays, kMonth, kYear };

struct DateRange {
    LocalTime first;
    LocalTime last;
};

// The first date of a period whose last date is last: the date itself, the Sunday of its week,
// the date seven days before it, the 1st of its month, or 1 January of its year.
LocalTime PeriodFirstDate(Period period, const LocalTime& last);

// The dates of the period whose last date is last.
inline DateRange PeriodDates(Period period, const LocalTime& last) {
    return {PeriodFirstDate(period, last), last};
}

// The last date of the period before the one ending at last, stepped by the period's own unit:
// the day before, the Saturday before its week, seven days earlier, the last day of the month
// before, 31 December of the year before.
LocalTime PreviousPeriodLast(Period period, const LocalTime& last);

// The last date of the whole period after the one ending at last: the day after, the Saturday
// of the next week, seven days later, the last day of the next month, 31 December of the next
// year. Not bounded by today.
LocalTime NextPeriodLast(Period period, const LocalTime& last);

}  // namespace vesmar
