// The day cycle with a presence source: time away, locked and asleep never reaches the tables
// or the daily files, held ticks land under their own date, and the timeline gets every stretch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakePresence.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeWindowSystem.h"
#include "recording/DayCycle.h"
#include "storage/DailyLogFile.h"
#include "storage/DailyLogStore.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

constexpr TimeValue kHour = 3600;
// 2009-03-27 00:00:00 in Europe/Berlin.
constexpr TimeValue kMarch27 = 1238108400;
constexpr TimeValue kMarch28 = kMarch27 + 24 * kHour;
constexpr std::int32_t kTickMs = 3000;
constexpr std::int64_t kMinuteMs = 60 * 1000;
const std::u16string kDir = u"/logs/";

struct StoredPiece {
    TimeValue start, end;
    PresenceState state;
    std::int64_t seconds;
    std::u16string caption, program;
};

class RecordingSink : public ITimelineSink {
  public:
    void Add(const TimelinePiece& p) override {
        pieces.push_back({p.start, p.end, p.state, p.seconds, std::u16string(p.caption),
                          std::u16string(p.program)});
    }
    void Flush() override { ++flushes; }

    std::vector<StoredPiece> pieces;
    int flushes = 0;
};

class DayCyclePresenceTest : public ::testing::Test {
  protected:
    DayCyclePresenceTest() {
        desktop.windows[1] = FakeWindow{0, 100, u"Report.odt"};
        desktop.windows[2] = FakeWindow{0, 200, u"Inbox"};
        processes.names = {{100, u"writer"}, {200, u"mail"}};
        desktop.foreground = 1;
        presence.reading.msSinceInput = 0;
    }

    // One tick, kTickMs after the last, with the time since input the desktop reports.
    void Tick(std::optional<std::int64_t> idleMs) {
        clock.Advance(kTickMs / 1000);
        uptime.Advance(kTickMs);
        presence.reading.msSinceInput = idleMs;
        cycle.OnTimer(kTickMs);
    }
    // count ticks of no input, the idle time growing from its current value.
    void IdleTicks(int count) {
        for (int i = 0; i < count; ++i) Tick(presence.reading.msSinceInput.value_or(0) + kTickMs);
    }
    void InputTicks(int count) {
        for (int i = 0; i < count; ++i) Tick(kTickMs / 3);
    }

    std::int64_t Seconds(const CUsageTable& table, std::u16string_view key) {
        auto entry = table.entries().find(key);
        return entry == table.entries().end() ? 0 : entry->second;
    }
    std::int64_t FileSeconds(std::u16string_view date, std::u16string_view kind,
                             std::u16string_view key) {
        auto it =
            files.files.find(kDir + std::u16string(date) + u"_" + std::u16string(kind) + u".log");
        if (it == files.files.end()) return -1;
        CUsageTable table;
        EXPECT_EQ(ParseTableInto(it->second, table), ParseResult::kOk);
        return Seconds(table, key);
    }
    std::int64_t TimelineSeconds(PresenceState state) {
        std::int64_t total = 0;
        for (const StoredPiece& p : sink.pieces)
            if (p.state == state) total += p.end - p.start;
        return total;
    }
    // The pieces follow one another without a gap or an overlap.
    void ExpectContiguous() {
        for (std::size_t i = 1; i < sink.pieces.size(); ++i) {
            EXPECT_EQ(sink.pieces[i].start, sink.pieces[i - 1].end) << "piece " << i;
            EXPECT_LE(sink.pieces[i].start, sink.pieces[i].end) << "piece " << i;
        }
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
    FakePresence presence;
    FakeUptimeClock uptime;
    RecordingSink sink;
    CDayCycle cycle{clock, store, sampler, PresenceSources{&presence, &uptime, &sink}};
};

TEST_F(DayCyclePresenceTest, TimeFromTheLastInputOnIsNotCreditedOnceAway) {
    cycle.SetAwayAfterMinutes(1);
    cycle.Start();
    InputTicks(10);  // 30 s with input
    IdleTicks(5);    // held: no input since before these ticks
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 30);
    // A checkpoint while ticks are held saves only what is decided.
    ASSERT_TRUE(cycle.SaveNow());
    EXPECT_EQ(FileSeconds(u"09_03_27", kCaptionKind, u"Report.odt"), 30);
    IdleTicks(15);  // the idle time reaches the minute: all of it is away
    IdleTicks(20);
    InputTicks(2);
    ASSERT_TRUE(cycle.SaveNow());
    EXPECT_EQ(FileSeconds(u"09_03_27", kCaptionKind, u"Report.odt"), 36);
    EXPECT_EQ(FileSeconds(u"09_03_27", kFilenameKind, u"writer"), 36);
    EXPECT_EQ(TimelineSeconds(PresenceState::kAway), 40 * 3);
    EXPECT_EQ(TimelineSeconds(PresenceState::kActive), 12 * 3);
    ExpectContiguous();
    // Away time keeps the window it was spent at, for a later view to reassign.
    for (const StoredPiece& p : sink.pieces) {
        EXPECT_EQ(p.caption, u"Report.odt");
        if (p.state == PresenceState::kAway) {
            EXPECT_EQ(p.seconds, 0);
        }
    }
}

TEST_F(DayCyclePresenceTest, InputBeforeTheThresholdCreditsTheHeldTicks) {
    cycle.Start();
    InputTicks(1);
    IdleTicks(3);
    desktop.foreground = 2;  // a reader switches windows with the keyboard: input again
    IdleTicks(95);           // 4 min 45 s without input, below five minutes
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 3);
    InputTicks(1);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 12);
    EXPECT_EQ(Seconds(cycle.captions(), u"Inbox"), 96 * 3);
    EXPECT_EQ(Seconds(cycle.filenames(), u"mail"), 96 * 3);
    EXPECT_EQ(TimelineSeconds(PresenceState::kAway), 0);
    ExpectContiguous();
}

TEST_F(DayCyclePresenceTest, LockedCreditsNothingAndNeverReadsTheLockScreen) {
    cycle.Start();
    InputTicks(2);
    presence.reading.locked = true;
    const int captionCalls = desktop.captionCalls;
    InputTicks(20);  // typing into the lock screen
    EXPECT_EQ(desktop.captionCalls, captionCalls);
    presence.reading.locked = false;
    InputTicks(1);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 9);
    EXPECT_EQ(cycle.captions().size(), 1u);
    EXPECT_EQ(TimelineSeconds(PresenceState::kLocked), 60);
    for (const StoredPiece& p : sink.pieces) {
        if (p.state != PresenceState::kLocked) continue;
        EXPECT_TRUE(p.caption.empty());
        EXPECT_TRUE(p.program.empty());
    }
}

TEST_F(DayCyclePresenceTest, SleepSeenAsAClockGapCreditsAtMostOneTick) {
    cycle.Start();
    InputTicks(2);
    IdleTicks(2);  // reading, then the lid closes
    clock.Advance(kHour);
    uptime.Sleep(kHour * 1000);
    InputTicks(1);  // the first tick after the resume, with input
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 9);
    EXPECT_EQ(TimelineSeconds(PresenceState::kAsleep), kHour);
    EXPECT_EQ(TimelineSeconds(PresenceState::kAway), 6);
    ExpectContiguous();
}

TEST_F(DayCyclePresenceTest, SleepSeenOnlyAsPrepareForSleep) {
    CDayCycle noClocks{clock, store, sampler, PresenceSources{&presence, nullptr, &sink}};
    noClocks.Start();
    presence.reading.msSinceInput = 0;
    for (int i = 0; i < 2; ++i) {
        clock.Advance(3);
        noClocks.OnTimer(kTickMs);
    }
    presence.reading.msSinceInput = 2 * kTickMs;
    clock.Advance(3);
    noClocks.OnTimer(kTickMs);  // held
    presence.BeginSuspend();
    clock.Advance(3);
    noClocks.OnTimer(kTickMs);  // between the notice and the suspend: asleep
    clock.Advance(kHour);
    presence.EndSuspend();
    presence.reading.msSinceInput = 0;
    noClocks.OnTimer(kTickMs);  // the first tick after the resume
    EXPECT_EQ(Seconds(noClocks.captions(), u"Report.odt"), 9);
    EXPECT_EQ(TimelineSeconds(PresenceState::kAway), 3);
    EXPECT_GE(TimelineSeconds(PresenceState::kAsleep), 3);
}

TEST_F(DayCyclePresenceTest, HeldTicksLandUnderTheirOwnDate) {
    clock.Set(kMarch28 - 30);
    cycle.Start();
    InputTicks(1);  // 23:59:33
    IdleTicks(20);  // held across midnight
    InputTicks(1);
    ASSERT_TRUE(cycle.SaveNow());
    // Before midnight: the input tick and the 8 held ticks that ended before 00:00.
    EXPECT_EQ(FileSeconds(u"09_03_27", kCaptionKind, u"Report.odt"), 9 * 3);
    EXPECT_EQ(FileSeconds(u"09_03_28", kCaptionKind, u"Report.odt"), 13 * 3);
    EXPECT_EQ(FileSeconds(u"09_03_28", kFilenameKind, u"writer"), 13 * 3);
}

TEST_F(DayCyclePresenceTest, AwayAcrossMidnightReachesNeitherDate) {
    cycle.SetAwayAfterMinutes(1);
    clock.Set(kMarch28 - 60);
    cycle.Start();
    InputTicks(2);
    IdleTicks(40);
    ASSERT_TRUE(cycle.SaveNow());
    EXPECT_EQ(FileSeconds(u"09_03_27", kCaptionKind, u"Report.odt"), 6);
    EXPECT_EQ(FileSeconds(u"09_03_28", kCaptionKind, u"Report.odt"), 0);
}

TEST_F(DayCyclePresenceTest, ThresholdOffCountsEveryTickButNotTheLock) {
    cycle.SetAwayAfterMinutes(0);
    cycle.Start();
    presence.reading.msSinceInput = 10 * kMinuteMs;
    IdleTicks(10);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 30);
    presence.reading.locked = true;
    IdleTicks(10);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 30);
}

TEST_F(DayCyclePresenceTest, TurningTheThresholdOffOrEndingCreditsWhatIsHeld) {
    cycle.Start();
    IdleTicks(4);
    EXPECT_TRUE(cycle.captions().empty());
    cycle.SetAwayAfterMinutes(0);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 12);
    cycle.SetAwayAfterMinutes(5);
    IdleTicks(2);
    cycle.CommitHeld();
    ASSERT_TRUE(cycle.SaveNow());
    EXPECT_EQ(FileSeconds(u"09_03_27", kCaptionKind, u"Report.odt"), 18);
    EXPECT_GE(sink.flushes, 1);
}

TEST_F(DayCyclePresenceTest, VideoHoldingTheInhibitorKeepsCounting) {
    cycle.SetAwayAfterMinutes(1);
    cycle.Start();
    presence.reading.idleInhibited = true;
    IdleTicks(100);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 300);
}

// Skips the mail program's windows and hides the writer's captions, as the user's rules do.
class SkipMailHideWriter : public IWindowFilter {
  public:
    std::optional<WindowKeys> Apply(WindowKeys keys) const override {
        if (keys.program == u"mail") return std::nullopt;
        if (keys.program == u"writer") keys.caption = u"(hidden)";
        return keys;
    }
};

TEST_F(DayCyclePresenceTest, FilteredWindowsLeaveNoTraceInTablesFilesOrTimeline) {
    SkipMailHideWriter filter;
    sampler.UseFilter(&filter);
    cycle.Start();
    InputTicks(4);
    desktop.foreground = 2;
    InputTicks(5);
    IdleTicks(30);  // away at the skipped window: not recorded either
    desktop.foreground = 1;
    InputTicks(2);
    ASSERT_TRUE(cycle.SaveNow());

    EXPECT_EQ(FileSeconds(u"09_03_27", kCaptionKind, u"(hidden)"), 18);
    EXPECT_EQ(FileSeconds(u"09_03_27", kFilenameKind, u"writer"), 18);
    for (const auto& [path, bytes] : files.files) {
        for (std::u16string_view text : {u"Report.odt", u"Inbox", u"mail"}) {
            const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const std::string_view utf16(reinterpret_cast<const char*>(text.data()),
                                         text.size() * 2);
            EXPECT_EQ(file.find(utf16), std::string_view::npos) << "in " << ToUtf8(path);
        }
    }
    std::int64_t active = 0;
    for (const StoredPiece& p : sink.pieces) {
        EXPECT_EQ(p.program, u"writer");
        EXPECT_EQ(p.caption, u"(hidden)");
        active += p.state == PresenceState::kActive ? p.end - p.start : 0;
    }
    EXPECT_EQ(active, 18);
    EXPECT_EQ(TimelineSeconds(PresenceState::kAway), 0);
}

TEST_F(DayCyclePresenceTest, TheTodayViewShowsHeldTicksAsCredited) {
    cycle.SetAwayAfterMinutes(1);
    cycle.Start();
    InputTicks(2);
    IdleTicks(4);
    desktop.foreground = 2;
    IdleTicks(2);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 6);
    UsageTablePair shown;
    cycle.CopyTablesWithHeld(shown);
    EXPECT_EQ(Seconds(shown.caption, u"Report.odt"), 18);
    EXPECT_EQ(Seconds(shown.caption, u"Inbox"), 6);
    EXPECT_EQ(Seconds(shown.program, u"mail"), 6);
    ASSERT_EQ(cycle.HeldRuns().size(), 2u);
    EXPECT_EQ(cycle.HeldRuns()[0].seconds, 12);
    EXPECT_EQ(cycle.HeldRuns()[1].window->caption, u"Inbox");
}

// A run killed while it held ticks: the next run, on the same files, takes them up and its first
// tick decides them as the threshold would have.
TEST_F(DayCyclePresenceTest, TicksHeldByAKilledRunAreDecidedByTheNextRun) {
    struct Case {
        const char* name;
        TimeValue downSeconds;               // between the kill and the next start
        std::optional<std::int64_t> idleMs;  // at the next run's first tick
        bool inputAfter;                     // a tick with input follows
        std::int64_t credited;               // Report.odt in the next run's tables
        PresenceState resumedAs;             // the held stretch in the next run's timeline
    };
    // 6 s credited and saved; 30 s held. The next run's first tick is 33 s + down after the held
    // ticks began, and credits its own 3 s unless it is held or away.
    const Case cases[] = {
        {"input soon after the start", 5, 1000, false, 6 + 30 + 3, PresenceState::kActive},
        {"no input yet, below the threshold", 5, 41000, true, 6 + 30 + 3 + 3,
         PresenceState::kActive},
        {"no input, down past the threshold", 120, 156000, false, 6, PresenceState::kAway},
        {"input, but after the threshold", 120, 10000, false, 6, PresenceState::kAway},
        {"no idle time known", 120, std::nullopt, false, 6 + 30 + 3, PresenceState::kActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.files.clear();
        FakeClock runClock{kMarch27 + 9 * kHour};
        RecordingSink firstSink;
        std::vector<HeldRun> held;
        {
            CDayCycle first{runClock, store, sampler,
                            PresenceSources{&presence, nullptr, &firstSink}};
            first.SetAwayAfterMinutes(1);
            first.Start();
            for (int i = 0; i < 12; ++i) {
                runClock.Advance(kTickMs / 1000);
                presence.reading.msSinceInput = i < 2 ? 1000 : (i - 1) * kTickMs;
                first.OnTimer(kTickMs);
            }
            ASSERT_TRUE(first.SaveNow());
            held = first.HeldRuns();
        }  // killed: nothing more saved
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].seconds, 30);

        runClock.Advance(c.downSeconds);
        RecordingSink nextSink;
        CDayCycle next{runClock, store, sampler, PresenceSources{&presence, nullptr, &nextSink}};
        next.SetAwayAfterMinutes(1);
        next.Start();
        next.ResumeHeld(held);
        runClock.Advance(kTickMs / 1000);
        presence.reading.msSinceInput = c.idleMs;
        next.OnTimer(kTickMs);
        if (c.inputAfter) {
            runClock.Advance(kTickMs / 1000);
            presence.reading.msSinceInput = 1000;
            next.OnTimer(kTickMs);
        }
        EXPECT_EQ(Seconds(next.captions(), u"Report.odt"), c.credited);
        EXPECT_TRUE(next.HeldRuns().empty() || !c.inputAfter);
        ASSERT_FALSE(nextSink.pieces.empty());
        EXPECT_EQ(nextSink.pieces.front().start, held[0].start);
        EXPECT_EQ(nextSink.pieces.front().end, held[0].end);
        EXPECT_EQ(nextSink.pieces.front().state, c.resumedAs);
    }
}

TEST_F(DayCyclePresenceTest, HeldRunsOutOfOrderOrInTheFutureAreLeftOut) {
    cycle.Start();
    const TimeValue now = clock.Now();
    const WindowKeys window{u"Report.odt", u"writer"};
    cycle.ResumeHeld({{now - 60, now - 30, 30, window},
                      {now - 90, now - 60, 30, window},  // before the one before it
                      {now - 30, now + 30, 60, window},  // past now
                      {now - 20, now - 10, 10, std::nullopt}});
    const std::vector<HeldRun> kept = cycle.HeldRuns();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].start, now - 60);
    EXPECT_EQ(kept[1].start, now - 20);
    InputTicks(1);
    EXPECT_EQ(Seconds(cycle.captions(), u"Report.odt"), 30 + 3);
}

}  // namespace
}  // namespace vesmar
