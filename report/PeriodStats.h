// The periods of the statistics views: which dates each covers, reading their daily log files
// (the one loader of every view read from files), and the title texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {

// kDay is the last date alone: the day view of a program that reads it from the files.
enum class Period { kDay, kWeek, kSevenDays, kMonth };

// The period a page element id stands for: "weekStat", "sevenDaysStat", "monthStat".
std::optional<Period> PeriodFromElementId(std::u16string_view id);

// The first date of a period whose last date is last: the date itself, the Sunday of its week,
// the date seven days before it, or the 1st of its month. Counted in calendar days, whatever the
// clocks did.
LocalTime PeriodFirstDate(Period period, const LocalTime& last);

struct DateRange {
    LocalTime first;
    LocalTime last;
};

class CMergedTable;

// Reads the Caption and then the Filename file of every date of the period ending at T's local
// date, in ascending order and each date once, merged into flat tables (each should start
// empty; a missing file is skipped without a message). Returns the dates read; nothing, and no
// file read, when T has no local date.
std::optional<DateRange> LoadPeriodRecords(Period period, TimeValue T, const IClock& clock,
                                           const CLogLocation& location, CDailyLogFiles& logFiles,
                                           CMergedTable& captions, CMergedTable& filenames);

// The title lines without their markup: "Logging time of 2027-3-5 is 1 hour 0 min" and
// "Logging time from 2027-2-26 to 2027-3-5 is 1 hour 0 min".
std::u16string DayTitleText(const LocalTime& date, std::int64_t seconds);
std::u16string PeriodTitleText(const DateRange& dates, std::int64_t seconds);

}  // namespace vesmar
