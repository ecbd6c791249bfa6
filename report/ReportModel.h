// The report as data: what one view shows, apart from how it is written. Its dates, its title,
// and its two tables (window captions and programs) with their rows longest first and the slices
// of their pies. The window's panes and vesmar-report's HTML, text, CSV and JSON are all written
// from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "recording/UsageTable.h"
#include "report/Period.h"
#include "report/PieSlices.h"
#include "report/ReportEntry.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {

// One table of a view. Copies share the keys, which nothing changes once the table is built.
struct ReportTableData {
    std::vector<ReportEntry> rows;     // longest first; equal times in ascending key order
    std::int64_t totalSeconds = 0;     // the rows' sum, wrapping around as the live tables' sums do
    std::vector<PieSlice> slices;      // the table's pie
    std::shared_ptr<const void> keys;  // holds what rows and slices point into
};

struct ReportModel {
    DateRange dates;       // first == last for a single date
    std::u16string title;  // "Logging time of 2027-3-5 is 1 hour 0 min", without markup
    ReportTableData captions;
    ReportTableData filenames;
};

// A table from entries in ascending key order, each key once; keys must hold what they point
// into.
ReportTableData SortedTableData(std::vector<ReportEntry> keyOrder,
                                std::shared_ptr<const void> keys);

// A table from a live one, its keys copied: the live table goes on changing.
ReportTableData TableDataOf(const CUsageTable& table);

// Today's view of the two live tables; T is the latest tick. A T without a local date shows the
// date 0-0-0, as the period views do.
ReportModel TodayReport(const CUsageTable& captions, const CUsageTable& filenames, TimeValue T,
                        const IClock& clock);

// A view of the period ending at T's local date, read from the daily log files by
// LoadPeriodRecords (no message for a missing file); a T without a local date shows the date
// 0-0-0. Saving the live tables first is the caller's business.
ReportModel PeriodReport(Period period, TimeValue T, const IClock& clock,
                         const CLogLocation& location, CDailyLogFiles& logFiles);

// A view of dates read from the daily log files by LoadDateRecords, titled as a single date
// (DayTitleText) when period is kDay and as a span of dates (PeriodTitleText) otherwise.
ReportModel PeriodReport(Period period, const DateRange& dates, const CLogLocation& location,
                         CDailyLogFiles& logFiles);

// A view of any dates from first to last, titled as a span of dates.
ReportModel RangeReport(const DateRange& dates, const CLogLocation& location,
                        CDailyLogFiles& logFiles);

}  // namespace vesmar
