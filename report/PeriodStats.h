// The four statistics views: which dates, which tables, and the three texts for the page's
// panes "TitlePane", "CaptionOrderPane" and "FilenameOrderPane".
#pragma once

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

struct ReportPanes {
    std::u16string title;         // for "TitlePane"
    std::u16string captionHtml;   // for "CaptionOrderPane"
    std::u16string filenameHtml;  // for "FilenameOrderPane"
};

// Today's view of the two live tables; T is the latest tick.
ReportPanes RenderTodayView(const CUsageTable& captions, const CUsageTable& filenames,
                            TimeValue T, const IClock& clock,
                            std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

// A period view ending at T's local date, read from the daily log files (merged, no message for
// a missing file).
ReportPanes RenderPeriodView(Period period, TimeValue T, const IClock& clock,
                             const CLogLocation& location, CDailyLogFiles& logFiles,
                             std::u16string_view chartBaseUrl = ChartServiceBaseUrl);

}  // namespace vesmar
