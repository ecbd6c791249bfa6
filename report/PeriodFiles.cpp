/*
 * Turns a date range, or a clock time, into reads of the daily Caption and Filename log files,
 * feeding each file's records into one merged table per kind.
 */
#include "report/PeriodFiles.h"

#include <cstdint>

#include "report/CalendarDate.h"
#include "report/PeriodMerge.h"

namespace vesmar {

void LoadDateRecords(const DateRange& dates, const CLogLocation& location, CDailyLogFiles& logFiles,
                     CMergedTable& captions, CMergedTable& filenames) {
    // One list serves every file; AddList may reorder it in place before it is loaded again.
    RecordList list;
    // Day numbers include both ends and step one calendar day at a time; a range whose first date
    // is after its last reads nothing.
    for (std::int64_t day = DayNumber(dates.first); day <= DayNumber(dates.last); ++day) {
        const std::optional<LocalTime> date = DateOfDayNumber(day);
        logFiles.LoadRecords(list, location.MakeLogPath(kCaptionKind, date), kUsageTableTag,
                             OpenFailure::kQuiet);
        captions.AddList(list);
        logFiles.LoadRecords(list, location.MakeLogPath(kFilenameKind, date), kUsageTableTag,
                             OpenFailure::kQuiet);
        filenames.AddList(list);
    }
}

std::optional<DateRange> LoadPeriodRecords(Period period, TimeValue T, const IClock& clock,
                                           const CLogLocation& location, CDailyLogFiles& logFiles,
                                           CMergedTable& captions, CMergedTable& filenames) {
    const std::optional<LocalTime> last = clock.ToLocal(T);
    if (!last) return std::nullopt;
    const DateRange dates = PeriodDates(period, *last);
    LoadDateRecords(dates, location, logFiles, captions, filenames);
    return dates;
}

}  // namespace vesmar
