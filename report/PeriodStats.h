// The four statistics views: which dates, which tables, and the three texts for the page's
// panes "TitlePane", "CaptionOrderPane" and "FilenameOrderPane".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "recording/UsageTable.h"
#include "report/ChartService.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {

enum class Period { kWeek, kSevenDays, kMonth };

// The period a page element id stands for: "weekStat", "sevenDaysStat", "monthStat".
std::optional<Period> PeriodFromElementId(std::u16string_view id);

// The first date of a period whose last date is last: the Sunday of its week, the date seven
// days before it, or the 1st of its month. Counted in calendar days, whatever the clocks did.
LocalTime PeriodFirstDate(Period period, const LocalTime& last);

struct DateRange {
    LocalTime first;
    LocalTime last;
};

// Reads the Caption and then the Filename file of every date of the period ending at T's local
// date, in ascending order and each date once, into captions and filenames (appending; a missing
// file is skipped without a message). Returns the dates read; nothing, and no file read, when T
// has no local date.
std::optional<DateRange> LoadPeriodTables(Period period, TimeValue T, const IClock& clock,
                                          const CLogLocation& location, CDailyLogFiles& logFiles,
                                          CUsageTable& captions, CUsageTable& filenames);

class CMergedTable;

// The same reading, merged into flat tables (each should start empty): what the period views
// use.
std::optional<DateRange> LoadPeriodRecords(Period period, TimeValue T, const IClock& clock,
                                           const CLogLocation& location, CDailyLogFiles& logFiles,
                                           CMergedTable& captions, CMergedTable& filenames);

// The title lines without their markup: "Logging time of 2027-3-5 is 1 hour 0 min" and
// "Logging time from 2027-2-26 to 2027-3-5 is 1 hour 0 min".
std::u16string DayTitleText(const LocalTime& date, std::int64_t seconds);
std::u16string PeriodTitleText(const DateRange& dates, std::int64_t seconds);

struct ReportPanes {
    std::u16string title;         // for "TitlePane"
    std::u16string captionHtml;   // for "CaptionOrderPane"
    std::u16string filenameHtml;  // for "FilenameOrderPane"
};

// Today's view of the two live tables; T is the latest tick. A T without a local date shows the
// date 0-0-0, as the period views do.
ReportPanes RenderTodayView(const CUsageTable& captions, const CUsageTable& filenames, TimeValue T,
                            const IClock& clock,
                            std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// A period view ending at T's local date, read from the daily log files (merged, no message for
// a missing file). Saving the live tables first is the caller's business.
ReportPanes RenderPeriodView(Period period, TimeValue T, const IClock& clock,
                             const CLogLocation& location, CDailyLogFiles& logFiles,
                             std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// The same view for a program that only writes it out: the title, then each pane in pieces,
// without holding a pane whole. sink gets the index of the pane (0 title, 1 captions,
// 2 programs) and a piece; the pieces of one pane, in order, make RenderPeriodView's pane.
void StreamPeriodView(Period period, TimeValue T, const IClock& clock, const CLogLocation& location,
                      CDailyLogFiles& logFiles, std::u16string_view chartBaseUrl,
                      const std::function<void(int pane, std::u16string_view piece)>& sink);

}  // namespace vesmar
