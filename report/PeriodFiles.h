// Reads a period's daily log files: the one loader of every view read from files.
#pragma once

#include <optional>

#include "platform/Clock.h"
#include "report/Period.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {

class CMergedTable;

// Reads the Caption and then the Filename file of every date of dates, in ascending order and
// each date once, merged into flat tables (each should start empty; a missing file is skipped
// without a message).
void LoadDateRecords(const DateRange& dates, const CLogLocation& location, CDailyLogFiles& logFiles,
                     CMergedTable& captions, CMergedTable& filenames);

// LoadDateRecords for the period ending at T's local date. Returns the dates read; nothing, and
// no file read, when T has no local date.
std::optional<DateRange> LoadPeriodRecords(Period period, TimeValue T, const IClock& clock,
                                           const CLogLocation& location, CDailyLogFiles& logFiles,
                                           CMergedTable& captions, CMergedTable& filenames);

}  // namespace vesmar
