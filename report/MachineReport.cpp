/*
 * Builds report models over several machines by filling two CMergedTable objects, one for captions
 * and one for file names. They are filled from this machine's live tables or date files and from
 * each other machine's folder, so a key found on two machines sums their seconds. Only after all
 * sources are added does ModelOf sort each table into the model and write a title that counts the
 * machines.
 */
#include "report/MachineReport.h"

#include <memory>

#include "platform/TextConversion.h"
#include "report/CalendarDate.h"
#include "report/PeriodFiles.h"
#include "report/PeriodMerge.h"

namespace vesmar {
namespace {

// Only a count of exactly 1 is singular; 0 reads "0 machines".
std::u16string MachinesNote(int machineCount) {
    return u" on " + FromUtf8(std::to_string(machineCount)) +
           (machineCount == 1 ? u" machine" : u" machines");
}

ReportModel ModelOf(const DateRange& dates, bool singleDate, std::shared_ptr<CMergedTable> captions,
                    std::shared_ptr<CMergedTable> filenames, int machineCount) {
    ReportModel report;
    report.dates = dates;
    report.captions = SortedTableData(captions->entries(), captions);
    report.filenames = SortedTableData(filenames->entries(), filenames);
    // The title's total comes from the caption table alone.
    report.title = singleDate ? DayTitleText(dates.last, report.captions.totalSeconds)
                              : PeriodTitleText(dates, report.captions.totalSeconds);
    report.title += MachinesNote(machineCount);
    return report;
}

}  // namespace

void AddMachineRecords(const DateRange& dates, const std::vector<MachineFolder>& machines,
                       const IClock& clock, CDailyLogFiles& logFiles, CMergedTable& captions,
                       CMergedTable& filenames) {
    for (const MachineFolder& machine : machines)
        LoadDateRecords(dates, CLogLocation(machine.folder, clock), logFiles, captions, filenames);
}

// Packs all keys into one string. Each record holds its key's offset, taken before the key is
// appended, and its length. For example, keys "ab" then "c" give records (0, 2) and (2, 1).
void AddLiveTable(const CUsageTable& table, CMergedTable& merged) {
    RecordList list;
    list.records.reserve(table.size());
    for (const auto& [key, seconds] : table.entries()) {
        list.records.push_back({list.keys.size(), key.size(), seconds});
        list.keys += key;
    }
    merged.AddList(list);
}

ReportModel MachinesTodayReport(const CUsageTable& captions, const CUsageTable& filenames,
                                TimeValue T, const IClock& clock,
                                const std::vector<MachineFolder>& others,
                                CDailyLogFiles& logFiles) {
    // A time the clock cannot convert gives a default LocalTime. The other machines' files are
    // then not read, and only the live tables are shown.
    const LocalTime date = clock.ToLocal(T).value_or(LocalTime{});
    auto mergedCaptions = std::make_shared<CMergedTable>();
    auto mergedFilenames = std::make_shared<CMergedTable>();
    AddLiveTable(captions, *mergedCaptions);
    AddLiveTable(filenames, *mergedFilenames);
    if (clock.ToLocal(T)) {
        AddMachineRecords({date, date}, others, clock, logFiles, *mergedCaptions, *mergedFilenames);
    }
    // The machine count is the other machines plus this one.
    return ModelOf({date, date}, true, mergedCaptions, mergedFilenames,
                   static_cast<int>(others.size()) + 1);
}

ReportModel MachinesPeriodReport(Period period, TimeValue T, const IClock& clock,
                                 const CLogLocation* location,
                                 const std::vector<MachineFolder>& others, int machineCount,
                                 CDailyLogFiles& logFiles) {
    // The period runs from its first date through T's own date.
    if (const std::optional<LocalTime> last = clock.ToLocal(T)) {
        return MachinesPeriodReport(period, {PeriodFirstDate(period, *last), *last}, location,
                                    others, machineCount, clock, logFiles);
    }
    // When T has no local date, the model is empty and has default dates. A kDay period still gets
    // the single-date title.
    return ModelOf({}, period == Period::kDay, std::make_shared<CMergedTable>(),
                   std::make_shared<CMergedTable>(), machineCount);
}

ReportModel MachinesPeriodReport(Period period, const DateRange& dates,
                                 const CLogLocation* location,
                                 const std::vector<MachineFolder>& others, int machineCount,
                                 const IClock& clock, CDailyLogFiles& logFiles) {
    auto captions = std::make_shared<CMergedTable>();
    auto filenames = std::make_shared<CMergedTable>();
    // With a null location this machine's files are left out, and only the other machines' are
    // added.
    if (location) LoadDateRecords(dates, *location, logFiles, *captions, *filenames);
    AddMachineRecords(dates, others, clock, logFiles, *captions, *filenames);
    return ModelOf(dates, period == Period::kDay, captions, filenames, machineCount);
}

}  // namespace vesmar
