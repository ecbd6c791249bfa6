/*
 * Checks the period views (week, seven days, month) and the today view: which daily log files are
 * read and in what order, the dates and total in the title, the sums across dates, and that a
 * damaged file is reported while the rest still count. Expected file paths and instants come from
 * the test zone's own conversions, and cases cover daylight saving changes in several zones,
 * including a half-hour one.
 */
#include "report/PageLook.h"
#include "report/PeriodFiles.h"
#include "report/ReportTitle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "report/PeriodMerge.h"
#include "report/ReportTable.h"
#include "tests/report/RecordingFileSystem.h"

namespace vesmar {
namespace {

// Ends in a slash so that expected paths are built by plain concatenation.
constexpr std::u16string_view kLogDir = u"/logs/";
constexpr std::u16string_view kBase = u"http://chart.test";

// The instant of a local time in the zone that is set, by the test zone's own conversion.
TimeValue LocalInstant(int year, int month, int day, int hour, int minute) {
    // Seconds are always 0.
    return TestTimeZone().FromLocal(year, month, day, hour, minute, 0);
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The file paths of every date from first to last, Caption before Filename, counted by the test
// zone's own date arithmetic rather than the code under test.
std::vector<std::u16string> ExpectedReads(int year, int month, int day, int dates) {
    // day + i may pass the month's end, e.g. 26 + 3 in February 2027; the round trip through
    // ToLocal at noon turns it into the calendar date, 2027-03-01.
    std::vector<std::u16string> paths;
    for (int i = 0; i < dates; ++i) {
        const LocalTime date =
            TestTimeZone().ToLocal(TestTimeZone().FromLocal(year, month, day + i, 12, 0, 0));
        char name[16];
        // Names look like "27_03_05": two-digit year, month and day.
        std::snprintf(name, sizeof name, "%02d_%02d_%02d", date.year % 100, date.month, date.day);
        for (const char* kind : {"_Caption.log", "_Filename.log"})
            paths.push_back(std::u16string(kLogDir) + Ascii(name) + Ascii(kind));
    }
    return paths;
}

// logFiles and location refer to files and clock, which are declared earlier and so built first.
struct PeriodFixture {
    FakeClock clock;
    testing::RecordingFileSystem files;
    FakeMessageSink messages;
    CDailyLogFiles logFiles{files, messages};
    CLogLocation location{std::u16string(kLogDir), clock};

    // Stores a serialized table at the log path of the given local date and kind.
    void Write(std::u16string_view kind, int year, int month, int day,
               std::initializer_list<std::pair<std::u16string, std::int64_t>> entries) {
        CUsageTable table;
        for (const auto& [key, seconds] : entries) table.Add(key, seconds);
        LocalTime date;
        date.year = year;
        date.month = month;
        date.day = day;
        const auto bytes = SerializeTable(table);
        files.files[location.MakeLogPath(kind, date)] = bytes;
    }
};

// Only the exact ids map to a period; a changed case, a trailing space or another cell's id gives
// nullopt.
TEST(PeriodFromElementId, MatchesWholeIdsCaseSensitively) {
    EXPECT_EQ(PeriodFromElementId(u"weekStat"), Period::kWeek);
    EXPECT_EQ(PeriodFromElementId(u"sevenDaysStat"), Period::kSevenDays);
    EXPECT_EQ(PeriodFromElementId(u"monthStat"), Period::kMonth);
    for (std::u16string_view other : {u"WeekStat", u"weekStat ", u"dayStat", u"option", u""})
        EXPECT_EQ(PeriodFromElementId(other), std::nullopt);
}

// T is a local time in zone; the expected reads start on the first date and cover the given count
// of dates.
struct PeriodCase {
    const char* zone;
    Period period;
    int year, month, day, hour, minute;  // T, local
    int firstYear, firstMonth, firstDay, dates;
    const char16_t* title;
};

TEST(RenderPeriodView, ReadsEveryDateOfThePeriodOnceInOrder) {
    const PeriodCase cases[] = {
        // A Sunday: the week is that date alone, named twice.
        {"UTC", Period::kWeek, 2027, 3, 7, 15, 0, 2027, 3, 7, 1,
         u"<h2>Logging time from 2027-3-7 to 2027-3-7 is 0 min</h2>"},
        // The 1st of a month.
        {"UTC", Period::kMonth, 2027, 3, 1, 10, 0, 2027, 3, 1, 1,
         u"<h2>Logging time from 2027-3-1 to 2027-3-1 is 0 min</h2>"},
        {"UTC", Period::kMonth, 2027, 3, 31, 23, 59, 2027, 3, 1, 31,
         u"<h2>Logging time from 2027-3-1 to 2027-3-31 is 0 min</h2>"},
        // Friday: eight dates, the seven before and the day itself.
        {"UTC", Period::kSevenDays, 2027, 3, 5, 9, 0, 2027, 2, 26, 8,
         u"<h2>Logging time from 2027-2-26 to 2027-3-5 is 0 min</h2>"},
        // Saturday: the week starts in the year before.
        {"UTC", Period::kWeek, 2027, 1, 2, 12, 0, 2026, 12, 27, 7,
         u"<h2>Logging time from 2026-12-27 to 2027-1-2 is 0 min</h2>"},
        // Spring forward on Sunday 2027-03-14: T minus whole days of seconds would land on the
        // day before the first date.
        {"America/New_York", Period::kWeek, 2027, 3, 20, 0, 30, 2027, 3, 14, 7,
         u"<h2>Logging time from 2027-3-14 to 2027-3-20 is 0 min</h2>"},
        {"America/New_York", Period::kMonth, 2027, 3, 31, 0, 30, 2027, 3, 1, 31,
         u"<h2>Logging time from 2027-3-1 to 2027-3-31 is 0 min</h2>"},
        // Fall back on Sunday 2027-10-31: T minus whole days would land on the second date.
        {"Europe/Berlin", Period::kMonth, 2027, 10, 31, 23, 30, 2027, 10, 1, 31,
         u"<h2>Logging time from 2027-10-1 to 2027-10-31 is 0 min</h2>"},
        {"Europe/Berlin", Period::kSevenDays, 2027, 11, 1, 0, 30, 2027, 10, 25, 8,
         u"<h2>Logging time from 2027-10-25 to 2027-11-1 is 0 min</h2>"},
        // A half-hour change on Sunday 2027-04-04.
        {"Australia/Lord_Howe", Period::kMonth, 2027, 4, 30, 23, 50, 2027, 4, 1, 30,
         u"<h2>Logging time from 2027-4-1 to 2027-4-30 is 0 min</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        // The zone is set before the fixture and T are made, so both use it.
        ScopedTimeZone zone(c.zone);
        PeriodFixture fixture;
        const TimeValue T = LocalInstant(c.year, c.month, c.day, c.hour, c.minute);
        const ReportPanes panes =
            RenderPeriodView(c.period, T, fixture.clock, fixture.location, fixture.logFiles, kBase);
        // The recorded reads in order show each date read once, Caption before Filename, from the
        // first date onward.
        EXPECT_EQ(fixture.files.reads,
                  ExpectedReads(c.firstYear, c.firstMonth, c.firstDay, c.dates));
        EXPECT_EQ(panes.title, c.title);
        // No files were written, and missing files post no message.
        EXPECT_TRUE(fixture.messages.messages.empty());
    }
}

// Editor sums 30 + 60 + 90 = 180 over the week from Sunday 2027-02-28; the 1000 seconds of
// Saturday 2027-02-27 lie outside it.
TEST(RenderPeriodView, SumsAKeyOverItsDatesAndShowsTheCaptionTotal) {
    ScopedTimeZone zone("UTC");
    PeriodFixture fixture;
    fixture.Write(kCaptionKind, 2027, 3, 1, {{u"editor", 30}, {u"mail", 600}});
    fixture.Write(kCaptionKind, 2027, 3, 3, {{u"editor", 60}});
    fixture.Write(kCaptionKind, 2027, 3, 5, {{u"editor", 90}});
    fixture.Write(kFilenameKind, 2027, 3, 5, {{u"code.exe", 7200}});
    // Outside the week of Friday 2027-03-05, which starts on Sunday 2027-02-28.
    fixture.Write(kCaptionKind, 2027, 2, 27, {{u"editor", 1000}});

    const TimeValue T = LocalInstant(2027, 3, 5, 18, 0);
    // Index 0 receives the Caption records and index 1 the Filename records.
    CMergedTable merged[2];
    const auto dates = LoadPeriodRecords(Period::kWeek, T, fixture.clock, fixture.location,
                                         fixture.logFiles, merged[0], merged[1]);
    ASSERT_TRUE(dates);
    // The first date of the loaded period is Sunday 2027-02-28.
    EXPECT_EQ(dates->first.day, 28);
    // The sums as the live tables would hold them.
    CUsageTable captions, filenames;
    captions.Add(u"editor", 180);
    captions.Add(u"mail", 600);
    filenames.Add(u"code.exe", 7200);
    CUsageTable* expected[] = {&captions, &filenames};
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<std::pair<std::u16string, std::int64_t>> loaded, wanted;
        for (const ReportEntry& entry : merged[kind].entries())
            loaded.emplace_back(entry.m_strKey, entry.m_nSeconds);
        for (const auto& [key, seconds] : expected[kind]->entries())
            wanted.emplace_back(key, seconds);
        EXPECT_EQ(loaded, wanted);
    }

    const ReportPanes panes = RenderPeriodView(Period::kWeek, T, fixture.clock, fixture.location,
                                               fixture.logFiles, kBase);
    // The title counts the Caption table only: 780 seconds.
    EXPECT_EQ(panes.title, u"<h2>Logging time from 2027-2-28 to 2027-3-5 is 13 min</h2>");
    // The panes render the merged sums exactly as the live tables would render.
    EXPECT_EQ(panes.captionHtml, RenderTableHtml(captions, kBase));
    EXPECT_EQ(panes.filenameHtml, RenderTableHtml(filenames, kBase));
}

// Seven days from Sunday 2027-03-07 starts on 2027-02-28; the damaged file on 03-07 posts one
// message, and the 60 seconds of 03-06 still make 1 min.
TEST(RenderPeriodView, ADamagedFileIsReportedAndTheOthersStillCount) {
    ScopedTimeZone zone("UTC");
    PeriodFixture fixture;
    fixture.Write(kCaptionKind, 2027, 3, 6, {{u"editor", 60}});
    LocalTime damagedDate;
    damagedDate.year = 2027;
    damagedDate.month = 3;
    damagedDate.day = 7;
    fixture.files.files[fixture.location.MakeLogPath(kCaptionKind, damagedDate)] = {std::byte{'X'},
                                                                                    std::byte{0}};

    const TimeValue T = LocalInstant(2027, 3, 7, 12, 0);
    const ReportPanes panes = RenderPeriodView(Period::kSevenDays, T, fixture.clock,
                                               fixture.location, fixture.logFiles, kBase);
    EXPECT_EQ(fixture.messages.messages, std::vector<std::u16string>{u"Header is not correct"});
    EXPECT_EQ(panes.title, u"<h2>Logging time from 2027-2-28 to 2027-3-7 is 1 min</h2>");
}

TEST(RenderPeriodView, ATimeWithoutLocalDateReadsNothing) {
    ScopedTimeZone zone("UTC");
    PeriodFixture fixture;
    // T = -1 has no local date, so no file is read and the title shows zeros.
    const ReportPanes panes = RenderPeriodView(Period::kMonth, -1, fixture.clock, fixture.location,
                                               fixture.logFiles, kBase);
    EXPECT_TRUE(fixture.files.reads.empty());
    EXPECT_EQ(panes.title, u"<h2>Logging time from 0-0-0 to 0-0-0 is 0 min</h2>");
}

// The title counts only captions: 3600 + 120 = 3720 seconds is 1 hour 2 min; the 99999 filename
// seconds do not count.
TEST(RenderTodayView, ShowsTheDateOfTAndTheCaptionTotal) {
    ScopedTimeZone zone("Europe/Berlin");
    FakeClock clock;
    CUsageTable captions, filenames;
    captions.Add(u"a & b", 3600);
    captions.Add(u"c", 120);
    filenames.Add(u"x.exe", 99999);
    // 00:30 local on 5 March is still 4 March in UTC.
    const TimeValue T = LocalInstant(2027, 3, 5, 0, 30);
    const ReportPanes panes = RenderTodayView(captions, filenames, T, clock, kBase);
    EXPECT_EQ(panes.title, u"<h2>Logging time of 2027-3-5 is 1 hour 2 min</h2>");
    EXPECT_EQ(panes.captionHtml, RenderTableHtml(captions, kBase));
    EXPECT_EQ(panes.filenameHtml, RenderTableHtml(filenames, kBase));
}

}  // namespace
}  // namespace vesmar
