#include "cli/ReportCommand.h"

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

#include "appcore/SettingsFile.h"
#include "cli/MachineScope.h"
#include "cli/ReportArguments.h"
#include "cli/ReportOutput.h"
#include "cli/ReportStreams.h"
#include "cli/StatusLine.h"
#include "platform/MessageSink.h"
#include "platform/TextConversion.h"
#include "report/CalendarDate.h"
#include "report/MachineReport.h"
#include "report/ReportModel.h"
#include "report/ReportTable.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"
#include "storage/SyncFolder.h"
#include "storage/TimelineFile.h"

namespace vesmar {
namespace {

// The period of a view; the range is titled as a span of dates, as a week is.
Period PeriodOf(ReportView view) {
    switch (view) {
        case ReportView::kToday:
        case ReportView::kYesterday:
            return Period::kDay;
        case ReportView::kWeek:
        case ReportView::kLastWeek:
        case ReportView::kRange:
            return Period::kWeek;
        case ReportView::kSevenDays:
            return Period::kSevenDays;
        case ReportView::kMonth:
        case ReportView::kLastMonth:
            return Period::kMonth;
        case ReportView::kYear:
            return Period::kYear;
        case ReportView::kTimeline:
        case ReportView::kStatus:
            break;
    }
    return Period::kDay;
}

// The dates a view reads when T is the instant it is counted from; nothing when T has no local
// date (and the view is no range).
std::optional<DateRange> ViewDates(const ReportOptions& options, TimeValue T, const IClock& clock) {
    if (options.view == ReportView::kRange) return DateRange{*options.from, *options.to};
    const std::optional<LocalTime> today = clock.ToLocal(T);
    if (!today) return std::nullopt;
    const Period period = PeriodOf(options.view);
    const bool before = options.view == ReportView::kYesterday ||
                        options.view == ReportView::kLastWeek ||
                        options.view == ReportView::kLastMonth;
    return PeriodDates(period, before ? PreviousPeriodLast(period, *today) : *today);
}

ReportModel ViewReport(const ReportOptions& options, TimeValue T, const IClock& clock,
                       const CLogLocation& location, CDailyLogFiles& logFiles) {
    const std::optional<DateRange> dates = ViewDates(options, T, clock);
    if (!dates) return PeriodReport(PeriodOf(options.view), T, clock, location, logFiles);
    if (options.view == ReportView::kRange) return RangeReport(*dates, location, logFiles);
    return PeriodReport(PeriodOf(options.view), *dates, location, logFiles);
}

// The view date by date: each date's tables read alone and written as they come, so that a
// year is never held whole.
void WriteByDay(const ReportOptions& options, TimeValue T, const IClock& clock,
                const CLogLocation& location, CDailyLogFiles& logFiles, std::ostream& out) {
    const DateRange dates = ViewDates(options, T, clock).value_or(DateRange{});
    const bool json = options.format == ReportFormat::kJson;
    json ? WriteJsonByDayStart(out, ViewName(options.view), dates) : WriteCsvByDayHeader(out);
    bool first = true;
    if (ViewDates(options, T, clock)) {
        for (std::int64_t day = DayNumber(dates.first); day <= DayNumber(dates.last); ++day) {
            const LocalTime date = DateOfDayNumber(day);
            const ReportModel report = PeriodReport(Period::kDay, {date, date}, location, logFiles);
            json ? WriteJsonDayRows(out, report, first) : WriteCsvDayRows(out, report);
        }
    }
    if (json) WriteJsonByDayEnd(out, first);
}

std::u16string LogFolder(const ReportOptions& options, const ReportEnvironment& environment) {
    // A report only reads: a log folder that is not there is an error to tell, so it is found
    // and never created.
    if (!options.logDir) return FindLogDir(environment.folders);
    std::u16string dir = FromUtf8(*options.logDir);
    if (dir.back() != u'/') dir += u'/';
    return dir;
}

// The chart service as it goes into the img element's src attribute.
std::u16string ChartService(const ReportOptions& options) {
    if (!options.chartService) return std::u16string(ChartServiceBaseUrl);
    std::u16string url = FromUtf8(*options.chartService);
    while (!url.empty() && url.back() == u'/') url.pop_back();
    std::u16string attribute;
    AppendHtmlEscaped(attribute, url);
    return attribute;
}

// Writes text as UTF-8 a slice at a time through one buffer, kept for the whole output: a pane
// of a month view is megabytes, and a UTF-8 copy of it whole would only be written out and freed.
class Utf8Writer {
  public:
    explicit Utf8Writer(std::ostream& out) : m_out(out) {}

    void Write(std::u16string_view text) {
        while (!text.empty()) {
            std::size_t units = std::min(text.size(), kSliceUnits);
            // A surrogate pair stays in one slice.
            if (units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF)
                --units;
            const char* end = ToUtf8Into(text.substr(0, units), m_buffer.get());
            m_out.write(m_buffer.get(), end - m_buffer.get());
            text.remove_prefix(units);
        }
    }

  private:
    static constexpr std::size_t kSliceUnits = 16 * 1024;
    std::ostream& m_out;
    const std::unique_ptr<char[]> m_buffer{new char[kSliceUnits * kUtf8BytesPerUnit]};
};

// The three panes, each ended by a line break, pane by pane in pieces: a month's panes are
// megabytes the program only writes out.
void WriteHtmlPanes(std::ostream& out, const ReportModel& report,
                    std::u16string_view chartService) {
    Utf8Writer writer(out);
    int paneWritten = 0;
    StreamPanes(report, chartService, [&](int pane, std::u16string_view piece) {
        for (; paneWritten < pane; ++paneWritten) out << "\n";
        writer.Write(piece);
    });
    for (; paneWritten < 3; ++paneWritten) out << "\n";
}

// Prints the timeline of T's date. A missing file is a day without a timeline (recorded before
// there was one, or nothing recorded): an empty result and a note. A torn tail (a program killed
// mid-append) still prints every span before it, with a warning. A file that cannot be read or
// is no timeline prints nothing and fails.
int RunTimeline(const ReportOptions& options, TimeValue T, const CLogLocation& location,
                const ReportEnvironment& environment, std::ostream& out, std::ostream& err) {
    const std::u16string path = location.MakeLogPath(kTimelineKind, T);
    const std::string where = ToUtf8(path);
    std::vector<std::byte> content;
    const FileResult read =
        environment.files.ReadWholeFile(path, content, timelineformat::kMaxFileBytes);
    TimelineContent timeline;
    if (read.stage == FileResult::Stage::kOpen && read.cause == FileCause::kFileNotFound) {
        err << kProgram << "no timeline for this date: " << where << " does not exist\n";
    } else if (read.stage == FileResult::Stage::kOpen) {
        err << kProgram << where << ": File could not be opened " << static_cast<int>(read.cause)
            << "\n";
        return kReportUnreadable;
    } else if (read.stage == FileResult::Stage::kMemory) {
        err << kProgram << where << ": Cannot allocate memory\n";
        return kReportUnreadable;
    } else if (read.stage == FileResult::Stage::kIO) {
        err << kProgram << "Could not read " << where << ": " << ToUtf8(read.reason) << "\n";
        return kReportUnreadable;
    } else {
        timeline = ParseTimeline(content);
        if (timeline.status == TimelineContent::Status::kBadHeader) {
            err << kProgram << where << ": Header is not correct\n";
            return kReportUnreadable;
        }
        if (timeline.status == TimelineContent::Status::kTornTail) {
            err << kProgram << where << ": the last " << content.size() - timeline.validBytes
                << " bytes are cut short or damaged; the spans before them are shown\n";
        }
    }

    const std::vector<std::int32_t> endOffsets =
        TimelineEndOffsets(timeline.spans, environment.clock);
    const TimelineView view{environment.clock.ToLocal(T).value_or(LocalTime{}), timeline.spans,
                            timeline.texts, endOffsets};
    switch (options.format) {
        case ReportFormat::kCsv:
            WriteCsvTimeline(out, view);
            break;
        case ReportFormat::kJson:
            WriteJsonTimeline(out, view);
            break;
        case ReportFormat::kText:
        case ReportFormat::kHtml:  // refused by the arguments
            WriteTextTimeline(out, view);
            break;
    }
    return kReportOk;
}

// Prints today's total (the Filename table's seconds, the same as the Caption table's) and the
// state the timeline's last span tells. Missing files are a day with nothing recorded yet; a
// file that cannot be used is told on standard error, and the line is printed all the same, so
// that a panel always has something to show.
int RunStatus(const ReportOptions& options, TimeValue now, const CLogLocation& location,
              const ReportEnvironment& environment, std::ostream& out, std::ostream& err) {
    StreamMessageSink messages(err);
    CDailyLogFiles logFiles(environment.files, messages);
    RecordList records;
    logFiles.LoadRecords(records, location.MakeLogPath(kFilenameKind, now), kUsageTableTag,
                         OpenFailure::kQuiet);
    std::int64_t total = 0;
    for (const RecordList::Record& record : records.records) total += record.seconds;

    const std::u16string path = location.MakeLogPath(kTimelineKind, now);
    std::vector<std::byte> content;
    const FileResult read =
        environment.files.ReadWholeFile(path, content, timelineformat::kMaxFileBytes);
    TimelineContent timeline;
    if (read.ok()) {
        timeline = ParseTimeline(content);
        if (timeline.status == TimelineContent::Status::kBadHeader)
            err << kProgram << ToUtf8(path) << ": Header is not correct\n";
    } else if (read.stage != FileResult::Stage::kOpen || read.cause != FileCause::kFileNotFound) {
        err << kProgram << ToUtf8(path) << ": could not be read\n";
    }

    const PanelStatus status = StatusOfDay(total, timeline, now);
    if (options.format == ReportFormat::kJson)
        WriteJsonStatus(out, status);
    else
        WriteTextStatus(out, status);
    return kReportOk;
}

}  // namespace

std::optional<TimeValue> LocalNoon(const LocalTime& date, const IClock& clock) {
    // Start from noon UTC and correct by the difference the local time shows; a second pass
    // settles a correction that crossed a change of offset.
    const std::int64_t wanted = DayNumber(date) * 86400 + 12 * 3600;
    TimeValue t = wanted;
    for (int pass = 0; pass < 3; ++pass) {
        const std::optional<LocalTime> local = clock.ToLocal(t);
        if (!local) return std::nullopt;
        const std::int64_t shown =
            DayNumber(*local) * 86400 + local->hour * 3600 + local->minute * 60 + local->second;
        if (shown == wanted) return t;
        t += wanted - shown;
    }
    // Noon skipped by a change of offset: any instant of the date will do.
    const std::optional<LocalTime> local = clock.ToLocal(t);
    if (local && SameDate(*local, date)) return t;
    return std::nullopt;
}

int RunReport(std::span<const std::string_view> arguments, const ReportEnvironment& environment,
              std::ostream& out, std::ostream& err) {
    const auto parsed = ParseReportArguments(arguments);
    if (const auto* usage = std::get_if<CommandLineError>(&parsed)) {
        err << kProgram << usage->message << "\n";
        return kReportUsageError;
    }
    const ReportOptions& options = std::get<ReportOptions>(parsed);
    if (options.help) {
        out << ReportUsage();
        return kReportOk;
    }
    if (options.version) {
        out << VersionLine("vesmar-report") << "\n";
        return kReportOk;
    }

    TimeValue T = environment.clock.Now();
    if (options.date) {
        const std::optional<TimeValue> noon = LocalNoon(*options.date, environment.clock);
        if (!noon) {
            err << kProgram << "date out of range (1970-01-01 to 3000-12-31)\n";
            return kReportUsageError;
        }
        T = *noon;
    }

    const std::u16string logDir = LogFolder(options, environment);
    const bool severalMachines = options.allMachines || !options.machines.empty();
    const bool ownLogFolder = environment.folderExists(logDir);
    if (!ownLogFolder && !severalMachines) {
        err << kProgram << "log folder " << ToUtf8(logDir) << " does not exist\n";
        return kReportNoLogFolder;
    }

    const CLogLocation location(logDir, environment.clock);
    if (options.view == ReportView::kStatus)
        return RunStatus(options, T, location, environment, out, err);
    if (options.view == ReportView::kTimeline)
        return RunTimeline(options, T, location, environment, out, err);
    StreamMessageSink messages(err);
    CDailyLogFiles logFiles(environment.files, messages);
    if (options.byDay) {
        WriteByDay(options, T, environment.clock, location, logFiles, out);
        return kReportOk;
    }
    std::vector<std::u16string> machineNames;
    ReportModel report;
    if (severalMachines) {
        auto found = FindMachines(options, environment, ownLogFolder, err);
        if (const int* status = std::get_if<int>(&found)) return *status;
        MachineScope& scope = std::get<MachineScope>(found);
        const CLogLocation* own = scope.ownFolder ? &location : nullptr;
        const int count = static_cast<int>(scope.names.size());
        if (const std::optional<DateRange> dates = ViewDates(options, T, environment.clock)) {
            report = MachinesPeriodReport(PeriodOf(options.view), *dates, own, scope.others, count,
                                          environment.clock, logFiles);
        } else {
            report = MachinesPeriodReport(PeriodOf(options.view), T, environment.clock, own,
                                          scope.others, count, logFiles);
        }
        machineNames = std::move(scope.names);
    } else {
        report = ViewReport(options, T, environment.clock, location, logFiles);
    }
    switch (options.format) {
        case ReportFormat::kHtml:
            WriteHtmlPanes(out, report, ChartService(options));
            break;
        case ReportFormat::kCsv:
            WriteCsvReport(out, report);
            break;
        case ReportFormat::kJson:
            WriteJsonReport(out, ViewName(options.view), report, machineNames);
            break;
        case ReportFormat::kText:
            WriteTextReport(out, report);
            break;
    }
    return kReportOk;
}

}  // namespace vesmar
