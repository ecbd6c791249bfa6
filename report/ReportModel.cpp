/*
 * Builds the report model's tables and views. Every table built here passes through
 * SortedTableData, which orders the rows longest first, sums them and cuts the pie. The keys the
 * rows point into stay alive through a shared owner stored with the table. TableDataOf first
 * copies a live table's keys into one string, while the period and range views hand over the
 * merged tables themselves as owners. The views differ only in where their entries come from and
 * which title they get.
 */
#include "report/ReportModel.h"

#include <algorithm>
#include <utility>

#include "report/PeriodFiles.h"
#include "report/PeriodMerge.h"
#include "report/ReportTitle.h"

namespace vesmar {

ReportTableData SortedTableData(std::vector<ReportEntry> keyOrder,
                                std::shared_ptr<const void> keys) {
    ReportTableData table;
    table.rows = std::move(keyOrder);
    // Longest first; equal times keep the key order they came in.
    std::stable_sort(
        table.rows.begin(), table.rows.end(),
        [](const ReportEntry& a, const ReportEntry& b) { return a.m_nSeconds > b.m_nSeconds; });
    // The total feeds both the pie's shares and, through the callers, the view's title.
    for (const ReportEntry& row : table.rows)
        table.totalSeconds = WrappingAdd(table.totalSeconds, row.m_nSeconds);
    table.slices = PieSlices(table.rows, table.totalSeconds);
    table.keys = std::move(keys);
    return table;
}

ReportTableData TableDataOf(const CUsageTable& table) {
    std::size_t units = 0;
    // A first pass counts the UTF-16 units of all keys, so the copy below grows the string once.
    for (const auto& [key, seconds] : table.entries()) units += key.size();
    // Filled whole before any view into it is taken, and never changed after.
    auto keys = std::make_shared<std::u16string>();
    keys->reserve(units);
    for (const auto& [key, seconds] : table.entries()) *keys += key;

    std::vector<ReportEntry> entries;
    entries.reserve(table.size());
    std::size_t offset = 0;
    for (const auto& [key, seconds] : table.entries()) {
        // Example: keys "ab" and "cde" give the string "abcde" and views (0, 2) and (2, 3); the
        // rows keep the live table's order until the sort.
        entries.push_back({std::u16string_view(*keys).substr(offset, key.size()), seconds});
        offset += key.size();
    }
    return SortedTableData(std::move(entries), std::move(keys));
}

ReportModel TodayReport(const CUsageTable& captions, const CUsageTable& filenames, TimeValue T,
                        const IClock& clock) {
    ReportModel report;
    // Both ends of the range are that one date, so the view counts as a single date.
    const LocalTime date = clock.ToLocal(T).value_or(LocalTime{});
    report.dates = {date, date};
    report.captions = TableDataOf(captions);
    report.filenames = TableDataOf(filenames);
    // The title shows the captions' total, not the programs'.
    report.title = DayTitleText(date, report.captions.totalSeconds);
    return report;
}

namespace {

ReportModel MergedReport(bool singleDate, const DateRange& dates,
                         std::shared_ptr<CMergedTable> captions,
                         std::shared_ptr<CMergedTable> filenames) {
    ReportModel report;
    report.dates = dates;
    // The merged table itself becomes the keys' owner. captions is copied into the argument, not
    // moved, so it does not matter that entries() is read in the same call.
    report.captions = SortedTableData(captions->entries(), captions);
    report.filenames = SortedTableData(filenames->entries(), filenames);
    report.title = singleDate ? DayTitleText(report.dates.last, report.captions.totalSeconds)
                              : PeriodTitleText(report.dates, report.captions.totalSeconds);
    return report;
}

}  // namespace

ReportModel PeriodReport(Period period, TimeValue T, const IClock& clock,
                         const CLogLocation& location, CDailyLogFiles& logFiles) {
    auto captions = std::make_shared<CMergedTable>();
    auto filenames = std::make_shared<CMergedTable>();
    // When no range comes back, the tables are used as loaded under a default-constructed range.
    const DateRange dates =
        LoadPeriodRecords(period, T, clock, location, logFiles, *captions, *filenames)
            .value_or(DateRange{});
    // Only a day period gets the single-date title, which is built from dates.last.
    return MergedReport(period == Period::kDay, dates, std::move(captions), std::move(filenames));
}

ReportModel PeriodReport(Period period, const DateRange& dates, const CLogLocation& location,
                         CDailyLogFiles& logFiles) {
    auto captions = std::make_shared<CMergedTable>();
    auto filenames = std::make_shared<CMergedTable>();
    LoadDateRecords(dates, location, logFiles, *captions, *filenames);
    return MergedReport(period == Period::kDay, dates, std::move(captions), std::move(filenames));
}

ReportModel RangeReport(const DateRange& dates, const CLogLocation& location,
                        CDailyLogFiles& logFiles) {
    auto captions = std::make_shared<CMergedTable>();
    auto filenames = std::make_shared<CMergedTable>();
    LoadDateRecords(dates, location, logFiles, *captions, *filenames);
    // Always titled as a span of dates, even when first equals last.
    return MergedReport(false, dates, std::move(captions), std::move(filenames));
}

}  // namespace vesmar
