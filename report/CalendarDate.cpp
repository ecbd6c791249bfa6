/*
 * Converts between calendar dates and a signed count of days from 1970-01-01, and checks dates.
 * DayNumber and DateOfDayNumber are inverses built on the same March-first year and 400-year era.
 * IsValidDate works on its own, from month lengths and the Gregorian leap rule.
 */
#include "report/CalendarDate.h"

namespace vesmar {

// The civil-from-days and days-from-civil algorithms count in eras of 400 years (146097 days),
// which repeat exactly in the Gregorian calendar, with years starting on 1 March so that the
// leap day falls last.
std::int64_t DayNumber(int year, int month, int day) {
    // January and February count as the last months of the year before, so 1970-01-01 uses y =
    // 1969.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // C++ division truncates toward zero, so a negative y is moved down by 399 first to get floor
    // division: y = -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The offset makes 1970-01-01 day 0: era 4 and dayOfEra 135080 give 4 * 146097 + 135080 =
    // 719468.
    return era * 146097 + dayOfEra - 719468;
}

LocalTime DateOfDayNumber(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes out the era's leap days before dividing by 365. Day 0 gives yearOfEra 369, dayOfYear
    // 306 and shiftedMonth 10, which is January of 1970.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;

    LocalTime date;
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    // 1970-01-01 was a Thursday.
    date.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    return date;
}

bool IsValidDate(int year, int month, int day) {
    // Month is range-checked before it indexes kDaysInMonth.
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = month == 2 && leap ? 29 : kDaysInMonth[month - 1];
    return day <= days;
}

}  // namespace vesmar
