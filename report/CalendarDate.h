// Whole-day arithmetic on calendar dates (proleptic Gregorian), free of time zones: a period
// walks its dates with it, so a daylight-saving change neither skips nor repeats a date.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace vesmar {

// Days from 1970-01-01 to the date (negative before it); month 1..12, day 1..31.
std::int64_t DayNumber(int year, int month, int day);
inline std::int64_t DayNumber(const LocalTime& date) {
    return DayNumber(date.year, date.month, date.day);
}

// The date of a day number, with its weekday; the time-of-day fields are 0.
LocalTime DateOfDayNumber(std::int64_t days);

inline bool SameDate(const LocalTime& a, const LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// True when the fields name a real date (30 February does not).
bool IsValidDate(int year, int month, int day);

}  // namespace vesmar
