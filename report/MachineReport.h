// Views over several machines: this machine's own tables or files with the files other machines
// keep in a synced folder for the same dates added, key by key. Time on two machines at the same
// moment is added, not merged: both were in use.
#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "recording/UsageTable.h"
#include "report/Period.h"
#include "report/ReportModel.h"
#include "report/ReportTitle.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {

// Another machine's folder in the synced folder.
struct MachineFolder {
    std::u16string name;
    std::u16string folder;  // ending with '/'
};

class CMergedTable;

// Adds the Caption and Filename files of every date from first to last in each machine's folder
// (a missing file is skipped quietly; a damaged one is told through logFiles and skipped).
void AddMachineRecords(const DateRange& dates, const std::vector<MachineFolder>& machines,
                       const IClock& clock, CDailyLogFiles& logFiles, CMergedTable& captions,
                       CMergedTable& filenames);

// Adds a live table's entries to merged.
void AddLiveTable(const CUsageTable& table, CMergedTable& merged);

// Today's view of the live tables with the other machines' files of T's date added; the title
// says how many machines it covers (this one and the others).
ReportModel MachinesTodayReport(const CUsageTable& captions, const CUsageTable& filenames,
                                TimeValue T, const IClock& clock,
                                const std::vector<MachineFolder>& others, CDailyLogFiles& logFiles);

// A period's view of this machine's files (location; none when this machine is not covered)
// and the others'. machineCount is how many machines the title names.
ReportModel MachinesPeriodReport(Period period, TimeValue T, const IClock& clock,
                                 const CLogLocation* location,
                                 const std::vector<MachineFolder>& others, int machineCount,
                                 CDailyLogFiles& logFiles);
// The same over the given dates (a past period, a year, a range).
ReportModel MachinesPeriodReport(Period period, const DateRange& dates,
                                 const CLogLocation* location,
                                 const std::vector<MachineFolder>& others, int machineCount,
                                 const IClock& clock, CDailyLogFiles& logFiles);

}  // namespace vesmar
