// The day cycle over the real log store and file format, on an in-memory file system, a pinned
// clock and a fake desktop.
#include "recording/DayCycle.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeWindowSystem.h"
#include "storage/DailyLogFile.h"
#include "storage/DailyLogStore.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

constexpr TimeValue kHour = 3600;
// 2009-03-27 00:00:00 in Europe/Berlin (UTC+1 before the clocks go forward on the 29th).
constexpr TimeValue kMarch27 = 1238108400;
// kMarch27 plus 24 hours is the next local midnight, because the zone's clock change comes only
// after it.
constexpr TimeValue kMarch28 = kMarch27 + 24 * kHour;
// Every path the fixture reads or writes is under this directory, and the sleep test counts files
// by this prefix.
const std::u16string kDir = u"/logs/";

// The declaration order of the members below matters. Each member takes the ones declared before
// it, so the time zone is in effect before any of them is built, and the day cycle, built last, is
// destroyed first.
class DayCycleTest : public ::testing::Test {
  protected:
    DayCycleTest() {
        // The second field ties each window to a process id in processes.names. So window 1 gives
        // the Notepad caption with program "notepad", and window 2 gives "Inbox" with program
        // "mail".
        desktop.windows[1] = FakeWindow{0, 100, u"Untitled - Notepad"};
        desktop.windows[2] = FakeWindow{0, 200, u"Inbox"};
        processes.names = {{100, u"notepad"}, {200, u"mail"}};
        // Window 1 is in front unless a test changes desktop.foreground.
        desktop.foreground = 1;
    }

    std::u16string Path(std::u16string_view date, std::u16string_view kind) {
        return kDir + std::u16string(date) + u"_" + std::u16string(kind) + u".log";
    }

    // The seconds of key in the file at path, or -1 when there is no such file.
    std::int64_t FileSeconds(const std::u16string& path, std::u16string_view key) {
        // A file that exists but lacks the key gives 0. This lets a test tell a key left out of a
        // saved file from a file that was never written.
        auto it = files.files.find(path);
        if (it == files.files.end()) return -1;
        CUsageTable table;
        EXPECT_EQ(ParseTableInto(it->second, table), ParseResult::kOk);
        auto entry = table.entries().find(key);
        return entry == table.entries().end() ? 0 : entry->second;
    }

    void WriteFile(std::u16string_view date, std::u16string_view kind, std::u16string_view key,
                   std::int64_t seconds) {
        // Writes the same serialized table format the store reads, so Start finds it as that
        // date's earlier recording.
        CUsageTable table;
        table.Add(key, seconds);
        files.files[Path(date, kind)] = SerializeTable(table);
    }

    // The tests expect each tick to credit 3 seconds to the foreground window, however far the
    // clock moved. For example, Start ten seconds before midnight and a tick six seconds later
    // still credit 3.
    void TickAt(TimeValue t) {
        clock.Set(t);
        cycle.OnTimer(3000);
    }

    ScopedTimeZone tz{"Europe/Berlin"};
    FakeClock clock{kMarch27 + 9 * kHour};
    FakeFileSystem files;
    FakeMessageSink messages;
    CDailyLogFiles logFiles{files, messages};
    CLogLocation location{kDir, clock};
    CDailyLogStore store{location, logFiles};
    FakeWindowSystem desktop;
    FakeProcessInfo processes;
    CActivitySampler sampler{desktop, processes};
    CDayCycle cycle{clock, store, sampler};
};

TEST_F(DayCycleTest, StartWithoutFilesBeginsEmptyAndSilent) {
    cycle.Start();
    EXPECT_TRUE(cycle.captions().empty());
    EXPECT_TRUE(cycle.filenames().empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(cycle.current(), clock.Now());
    EXPECT_EQ(cycle.lastSave(), clock.Now());
}

TEST_F(DayCycleTest, StartCarriesOnWithTheDaysFiles) {
    WriteFile(u"09_03_27", kCaptionKind, u"Inbox", 600);
    WriteFile(u"09_03_27", kFilenameKind, u"mail", 600);
    // Start loads the current date's files, so the save holds the 600 seconds already there plus
    // the 3 from the tick.
    cycle.Start();
    TickAt(clock.Now() + 3);
    ASSERT_TRUE(cycle.SaveNow());
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Inbox"), 600);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Untitled - Notepad"), 3);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kFilenameKind), u"mail"), 600);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kFilenameKind), u"notepad"), 3);
}

TEST_F(DayCycleTest, FirstTickAfterMidnightSavesUnderTheEndingDate) {
    clock.Set(kMarch28 - 5);
    cycle.Start();
    TickAt(kMarch28 - 2);
    desktop.foreground = 2;
    // This tick sees the new date. The tables holding Notepad's 3 seconds are saved under the
    // ending date, and only then is Inbox credited, to the new date, so the old file has no Inbox.
    TickAt(kMarch28 + 1);

    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Untitled - Notepad"), 3);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kFilenameKind), u"notepad"), 3);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Inbox"), 0);
    // The new date owns only its own first tick, and has no files until it is saved.
    EXPECT_EQ(cycle.captions().size(), 1u);
    EXPECT_EQ(cycle.captions().entries().at(u"Inbox"), 3);
    EXPECT_EQ(cycle.filenames().entries().at(u"mail"), 3);
    EXPECT_EQ(FileSeconds(Path(u"09_03_28", kCaptionKind), u"Inbox"), -1);
    EXPECT_EQ(cycle.lastSave(), kMarch28 + 1);
}

TEST_F(DayCycleTest, SleepAcrossSeveralDaysWritesOnlyTheDayBefore) {
    clock.Set(kMarch27 + 23 * kHour);
    cycle.Start();
    TickAt(kMarch27 + 23 * kHour + 3);
    // Wake three days later, after the change to summer time on the 29th.
    TickAt(kMarch27 + 3 * 24 * kHour + 7 * kHour);

    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Untitled - Notepad"), 3);
    // Only the two files of the day that was running are expected: none for the days slept through
    // and none for the wake day.
    std::size_t written = 0;
    for (const auto& [path, bytes] : files.files) written += path.starts_with(kDir) ? 1 : 0;
    EXPECT_EQ(written, 2u);
}

TEST_F(DayCycleTest, ClockSetBackCarriesOnTheEarlierDatesFiles) {
    WriteFile(u"09_03_27", kCaptionKind, u"Inbox", 900);
    WriteFile(u"09_03_27", kFilenameKind, u"mail", 900);
    clock.Set(kMarch28 + 10 * kHour);
    cycle.Start();
    TickAt(kMarch28 + 10 * kHour + 3);
    // Going back a date saves the later date's tables, then loads the earlier date's files (Inbox
    // 900) and credits this tick to them.
    TickAt(kMarch27 + 10 * kHour);  // set back by a day

    EXPECT_EQ(FileSeconds(Path(u"09_03_28", kCaptionKind), u"Untitled - Notepad"), 3);
    EXPECT_EQ(cycle.captions().entries().at(u"Inbox"), 900);
    EXPECT_EQ(cycle.captions().entries().at(u"Untitled - Notepad"), 3);
    ASSERT_TRUE(cycle.SaveNow());
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Inbox"), 900);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kFilenameKind), u"notepad"), 3);
}

TEST_F(DayCycleTest, SaveBetweenMidnightAndTheNextTickKeepsEachDateApart) {
    clock.Set(kMarch28 - 10);
    cycle.Start();
    TickAt(kMarch28 - 4);
    clock.Set(kMarch28 + 1);  // exit before the first tick of the new date
    // SaveNow after midnight writes the tables under the date they belong to. The new date's file
    // then exists (0, not -1) without the old key, and the tables start empty.
    ASSERT_TRUE(cycle.SaveNow());

    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Untitled - Notepad"), 3);
    EXPECT_EQ(FileSeconds(Path(u"09_03_28", kCaptionKind), u"Untitled - Notepad"), 0);
    EXPECT_TRUE(cycle.captions().empty());
}

TEST_F(DayCycleTest, TickWithoutForegroundWindowStillChecksTheDay) {
    clock.Set(kMarch28 - 10);
    cycle.Start();
    TickAt(kMarch28 - 4);
    desktop.foreground = 0;
    // With no window to credit, the tick still moves current forward and saves the ending date.
    TickAt(kMarch28 + 2);
    EXPECT_EQ(cycle.current(), kMarch28 + 2);
    EXPECT_EQ(FileSeconds(Path(u"09_03_27", kCaptionKind), u"Untitled - Notepad"), 3);
    EXPECT_TRUE(cycle.captions().empty());
}

TEST_F(DayCycleTest, TickWhileAMessageBoxIsOpenReturnsAtOnce) {
    clock.Set(kMarch28 - 10);
    cycle.Start();
    TickAt(kMarch28 - 4);

    // The save at the change of date fails; while its box is open the timer keeps firing.
    files.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    int nestedTicks = 0;
    // onShow runs while the message is shown, so the nested ticks below stand for timer events
    // during a modal box.
    messages.onShow = [&](std::u16string_view) {
        EXPECT_TRUE(cycle.busy());
        EXPECT_FALSE(cycle.SaveNow());
        desktop.foreground = 2;
        for (int i = 0; i < 5; ++i, ++nestedTicks) TickAt(kMarch28 + 3 + 3 * i);
        // The nested ticks neither credited nor started the change of date again.
        EXPECT_EQ(cycle.captions().size(), 1u);
        EXPECT_EQ(cycle.captions().entries().count(u"Inbox"), 0u);
        EXPECT_EQ(cycle.lastSave(), kMarch28 - 10);
    };
    TickAt(kMarch28 + 1);

    EXPECT_EQ(nestedTicks, 5);
    // Exactly one message is shown, so the nested ticks started no second save.
    EXPECT_EQ(messages.messages, std::vector<std::u16string>{u"File could not be opened 5\n"});
    EXPECT_FALSE(cycle.busy());
    // Only the outer tick credited the new date.
    EXPECT_EQ(cycle.captions().size(), 1u);
    EXPECT_EQ(cycle.captions().entries().at(u"Inbox"), 3);
    EXPECT_EQ(cycle.lastSave(), kMarch28 + 1);
}

}  // namespace
}  // namespace vesmar
