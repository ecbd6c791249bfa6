/*
 * Maps an element id to the period it opens, finds the first date of a period, and loads a
 * period's Caption and Filename log files day by day into merged tables. It also writes the plain
 * title lines, whose dates are unpadded year-month-day numbers.
 */
#include "report/PeriodStats.h"

#include <charconv>

#include "report/CalendarDate.h"
#include "report/DurationText.h"
#include "report/PeriodMerge.h"

namespace vesmar {
namespace {

void AppendNumber(std::u16string& text, int value) {
    // A 32-bit int needs at most 11 characters, so 16 is enough; the ASCII digits widen one to one
    // into UTF-16.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// No zero padding: month 3 and day 5 are written as -3-5.
void AppendDate(std::u16string& text, const LocalTime& date) {
    AppendNumber(text, date.year);
    text += u'-';
    AppendNumber(text, date.month);
    text += u'-';
    AppendNumber(text, date.day);
}

}  // namespace

// Only the three period cells map here; dayStat, option and any other id give nothing.
std::optional<Period> PeriodFromElementId(std::u16string_view id) {
    if (id == u"weekStat") return Period::kWeek;
    if (id == u"sevenDaysStat") return Period::kSevenDays;
    if (id == u"monthStat") return Period::kMonth;
    return std::nullopt;
}

LocalTime PeriodFirstDate(Period period, const LocalTime& last) {
    std::int64_t daysBack = 0;
    switch (period) {
        case Period::kDay:
            break;
        case Period::kWeek:
            // Weekday 0 is Sunday, so a Thursday (4) goes back 4 days.
            daysBack = last.weekday;
            break;
        case Period::kSevenDays:
            daysBack = 7;
            break;
        case Period::kMonth:
            // The 15th goes back 14 days, to the 1st.
            daysBack = last.day - 1;
            break;
    }
    return DateOfDayNumber(DayNumber(last) - daysBack);
}

std::optional<DateRange> LoadPeriodRecords(Period period, TimeValue T, const IClock& clock,
                                           const CLogLocation& location, CDailyLogFiles& logFiles,
                                           CMergedTable& captions, CMergedTable& filenames) {
    const std::optional<LocalTime> last = clock.ToLocal(T);
    if (!last) return std::nullopt;
    const DateRange dates{PeriodFirstDate(period, *last), *last};
    RecordList list;
    // Stepping by day number reads each calendar date once, even across month ends; one list is
    // reused for every file.
    for (std::int64_t day = DayNumber(dates.first); day <= DayNumber(dates.last); ++day) {
        const std::optional<LocalTime> date = DateOfDayNumber(day);
        logFiles.LoadRecords(list, location.MakeLogPath(kCaptionKind, date), kUsageTableTag,
                             OpenFailure::kQuiet);
        captions.AddList(list);
        logFiles.LoadRecords(list, location.MakeLogPath(kFilenameKind, date), kUsageTableTag,
                             OpenFailure::kQuiet);
        filenames.AddList(list);
    }
    return dates;
}

std::u16string DayTitleText(const LocalTime& date, std::int64_t seconds) {
    std::u16string title = u"Logging time of ";
    AppendDate(title, date);
    title += u" is ";
    title += FormatDuration(seconds);
    return title;
}

std::u16string PeriodTitleText(const DateRange& dates, std::int64_t seconds) {
    std::u16string title = u"Logging time from ";
    AppendDate(title, dates.first);
    title += u" to ";
    AppendDate(title, dates.last);
    title += u" is ";
    title += FormatDuration(seconds);
    return title;
}

}  // namespace vesmar
