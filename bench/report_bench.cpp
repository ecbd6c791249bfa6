// The report at large sizes: RenderTableHtml of 20,000 entries, and the month view end to end
// (62 daily files of 5,000 keys read from disk, merged and rendered), split into its reading
// and its rendering; and vesmar-report's year view over 365 daily files of 3,000 keys per kind.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <streambuf>

#include "cli/ReportCommand.h"
#include "platform/MessageSink.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/XdgUserFolders.h"
#include "report/CalendarDate.h"
#include "report/MachineReport.h"
#include "report/PeriodFiles.h"
#include "report/PeriodMerge.h"
#include "report/ReportTable.h"
#include "report_fixture.h"

namespace vesmar {
namespace {

class AbortingSink : public IMessageSink {
  public:
    void ShowMessage(std::u16string_view) override { std::abort(); }  // no file may fail
};

// The month's files in a private folder for the length of the run.
class MonthFolder {
  public:
    MonthFolder() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("vesmar-report-bench-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
        bench::WriteMonth(m_path);
    }
    ~MonthFolder() { std::filesystem::remove_all(m_path); }
    MonthFolder(const MonthFolder&) = delete;
    MonthFolder& operator=(const MonthFolder&) = delete;

    std::u16string LogDir() const { return FromUtf8(m_path.string() + "/"); }

  private:
    std::filesystem::path m_path;
};

void BM_RenderTableHtml(benchmark::State& state) {
    CUsageTable table;
    for (int i = 0; i < state.range(0); ++i) table.Add(bench::Caption(i), 3 * (i % 997 + 1));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::u16string html = RenderTableHtml(table);
        bytes = html.size() * sizeof(char16_t);
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderTableHtml)->Arg(20000)->Unit(benchmark::kMillisecond);

struct MonthView {
    MonthFolder folder;
    PosixClock clock;
    PosixFileSystem files;
    AbortingSink messages;
    CDailyLogFiles logFiles{files, messages};
    CLogLocation location{folder.LogDir(), clock};
    TimeValue T = 0;

    MonthView() {
        LocalTime last;
        last.year = 2027;
        last.month = 3;
        last.day = 31;
        T = LocalNoon(last, clock).value();
    }
};

// The floor of a period view: reading the 62 files and decoding their records, nothing merged.
void BM_MonthReadAndDecodeOnly(benchmark::State& state) {
    MonthView view;
    std::size_t records = 0;
    for (auto _ : state) {
        records = 0;
        RecordList list;
        for (int day = 1; day <= bench::kMonthDays; ++day) {
            LocalTime date;
            date.year = 2027;
            date.month = 3;
            date.day = day;
            for (const std::u16string_view kind : {kCaptionKind, kFilenameKind}) {
                view.logFiles.LoadRecords(list, view.location.MakeLogPath(kind, date),
                                          kUsageTableTag, OpenFailure::kQuiet);
                records += list.records.size();
                benchmark::DoNotOptimize(list.keys.data());
            }
        }
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_MonthReadAndDecodeOnly)->Unit(benchmark::kMillisecond);

// The one loader of the views: the same reading, each file merged into a flat array.
void BM_MonthReadAndFlatMerge(benchmark::State& state) {
    MonthView view;
    std::size_t keys = 0;
    for (auto _ : state) {
        CMergedTable captions, filenames;
        LoadPeriodRecords(Period::kMonth, view.T, view.clock, view.location, view.logFiles,
                          captions, filenames);
        keys = captions.entries().size() + filenames.entries().size();
    }
    state.counters["merged_keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_MonthReadAndFlatMerge)->Unit(benchmark::kMillisecond);

void BM_MonthViewEndToEnd(benchmark::State& state) {
    MonthView view;
    for (auto _ : state) {
        const ReportPanes panes =
            RenderPeriodView(Period::kMonth, view.T, view.clock, view.location, view.logFiles);
        benchmark::DoNotOptimize(panes.captionHtml.data());
    }
}
BENCHMARK(BM_MonthViewEndToEnd)->Unit(benchmark::kMillisecond);

// A month over machines: this machine's log folder and state.range(0) - 1 other machines' folders
// in a synced folder, each of 31 days x 5,000 keys sharing half their keys with the next machine,
// read, merged and made into the view's model. Arg(1) is the one-machine figure it is held to.
void BM_MonthOverMachines(benchmark::State& state) {
    MonthView view;
    std::vector<MachineFolder> others;
    for (int machine = 1; machine < state.range(0); ++machine) {
        const std::filesystem::path folder = std::filesystem::path(ToUtf8(view.folder.LogDir())) /
                                             ("machine-" + std::to_string(machine));
        std::filesystem::create_directories(folder);
        bench::WriteMonth(folder, machine * bench::kKeysPerFile / 2);
        others.push_back({FromUtf8(folder.filename().string()), FromUtf8(folder.string() + "/")});
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        const ReportModel report =
            MachinesPeriodReport(Period::kMonth, view.T, view.clock, &view.location, others,
                                 static_cast<int>(state.range(0)), view.logFiles);
        rows = report.captions.rows.size() + report.filenames.rows.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MonthOverMachines)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
// The year of files: 365 dates of 2027, 3,000 keys per kind each, neighbouring dates sharing
// four fifths of them.
class YearFolder {
  public:
    static constexpr int kKeys = 3000;

    YearFolder() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("vesmar-year-bench-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
        PosixFileSystem files;
        PosixClock clock;
        const CLogLocation location(FromUtf8(m_path.string() + "/"), clock);
        for (std::int64_t day = DayNumber(2027, 1, 1); day <= DayNumber(2027, 12, 31); ++day) {
            const LocalTime date = DateOfDayNumber(day);
            const int shift = static_cast<int>(day - DayNumber(2027, 1, 1)) * (kKeys / 5);
            CUsageTable captions, programs;
            for (int i = 0; i < kKeys; ++i) {
                captions.Add(bench::Caption(shift + i), 3 * (i % 400 + 1));
                programs.Add(bench::ProgramName(shift + i), 3 * (i % 300 + 1));
            }
            files.ReplaceWholeFile(location.MakeLogPath(kCaptionKind, date),
                                   SerializeTable(captions));
            files.ReplaceWholeFile(location.MakeLogPath(kFilenameKind, date),
                                   SerializeTable(programs));
        }
    }
    ~YearFolder() { std::filesystem::remove_all(m_path); }
    YearFolder(const YearFolder&) = delete;
    YearFolder& operator=(const YearFolder&) = delete;

    std::string path() const { return m_path.string(); }

  private:
    std::filesystem::path m_path;
};

// Counts what it is given and keeps none of it, as a terminal that is not looked at would.
class CountingBuffer : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int overflow(int c) override {
        ++bytes;
        return c;
    }
};

// vesmar-report --date 2027-12-31 year, as the program runs it, its text going nowhere.
void BM_YearReportCommand(benchmark::State& state) {
    const YearFolder folder;
    PosixClock clock;
    PosixFileSystem files;
    XdgUserFolders folders;
    const ReportEnvironment environment{clock, files, folders,
                                        [](const std::u16string&) { return true; }};
    const std::string dir = folder.path();
    const std::string_view arguments[] = {"--log-dir", dir, "--date", "2027-12-31", "year"};
    CountingBuffer buffer;
    std::ostream out(&buffer), err(&buffer);
    for (auto _ : state) {
        if (RunReport(arguments, environment, out, err) != kReportOk) std::abort();
    }
    state.counters["output_bytes"] = static_cast<double>(buffer.bytes / state.iterations());
}
BENCHMARK(BM_YearReportCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vesmar
