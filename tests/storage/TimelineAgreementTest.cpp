// Two nights of recording through the day cycle with a presence source, the real daily
// files and the timeline writer: for each date, the active seconds its timeline holds per caption
// and per program are exactly what its two totals files gained.
#include <gtest/gtest.h>

#include <map>
#include <random>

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
#include "storage/TimelineWriter.h"

namespace vesmar {
namespace {

// Times are in seconds.
constexpr TimeValue kHour = 3600;
constexpr TimeValue kMarch27 = 1238108400;  // 2009-03-27 00:00:00 in Europe/Berlin
// Each midnight is 24 hours after the previous one; the forward clock change on the 29th comes
// after that day's midnight.
constexpr TimeValue kMarch28 = kMarch27 + 24 * kHour;
constexpr TimeValue kMarch29 = kMarch28 + 24 * kHour;

// The ten minutes before either midnight of the run.
bool NearMidnight(TimeValue t) {
    // Open intervals: the 600 seconds before a midnight, the midnight itself excluded.
    return (t > kMarch28 - 600 && t < kMarch28) || (t > kMarch29 - 600 && t < kMarch29);
}
// Path and Totals build their names under this folder.
const std::u16string kDir = u"/logs/";
using Seconds = std::map<std::u16string, std::int64_t>;

class TimelineAgreementTest : public ::testing::Test {
  protected:
    TimelineAgreementTest() {
        // Windows 2 and 3 share process 200, so both count toward "mail" while their captions
        // differ; window 3 has an empty caption.
        desktop.windows[1] = FakeWindow{0, 100, u"Report.odt"};
        desktop.windows[2] = FakeWindow{0, 200, u"Inbox"};
        desktop.windows[3] = FakeWindow{0, 200, u""};         // a window without a caption
        desktop.windows[4] = FakeWindow{2, 300, u"Save as"};  // a dialog of the inbox
        processes.names = {{100, u"writer"}, {200, u"mail"}, {300, u"dialog"}};
        desktop.foreground = 1;
    }

    // For example, ("09_03_27", kCaptionKind) becomes "/logs/09_03_27_" plus the kind plus ".log".
    std::u16string Path(std::u16string_view date, std::u16string_view kind) {
        return kDir + std::u16string(date) + u"_" + std::u16string(kind) + u".log";
    }
    // Totals from a daily file already saved, parsed into a map; an absent file gives an empty
    // map.
    Seconds Totals(std::u16string_view date, std::u16string_view kind) {
        Seconds out;
        auto it = files.files.find(Path(date, kind));
        if (it == files.files.end()) return out;
        CUsageTable table;
        EXPECT_EQ(ParseTableInto(it->second, table), ParseResult::kOk);
        for (const auto& [key, seconds] : table.entries()) out[key] = seconds;
        return out;
    }
    // Only keys in after are compared, and unchanged ones are dropped, so 500 then 530 gains 30.
    static Seconds Gain(const Seconds& before, const Seconds& after) {
        Seconds gain;
        for (const auto& [key, seconds] : after) {
            auto old = before.find(key);
            const std::int64_t added = seconds - (old == before.end() ? 0 : old->second);
            if (added != 0) gain[key] = added;
        }
        return gain;
    }

    // Members are built in declaration order: the time zone is set before the clock is read, and
    // cycle comes last because it uses store, sampler, presence, uptime and timeline.
    ScopedTimeZone tz{"Europe/Berlin"};
    // The run starts one second after 20:00 on the 27th.
    FakeClock clock{kMarch27 + 20 * kHour + 1};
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
    CTimelineWriter timeline{location, files, clock};
    CDayCycle cycle{clock, store, sampler, PresenceSources{&presence, &uptime, &timeline}};
};

TEST_F(TimelineAgreementTest, ActiveSpansAddUpToWhatTheTotalsGained) {
    // The first date already has files from an earlier run.
    {
        CUsageTable captions, filenames;
        captions.Add(u"Inbox", 500);
        filenames.Add(u"mail", 500);
        logFiles.Save(captions, Path(u"09_03_27", kCaptionKind));
        logFiles.Save(filenames, Path(u"09_03_27", kFilenameKind));
    }
    const Seconds before[2] = {Totals(u"09_03_27", kCaptionKind),
                               Totals(u"09_03_27", kFilenameKind)};

    // A fixed seed keeps the run, and the states it goes through, the same each time.
    std::mt19937 random(16);
    cycle.SetAwayAfterMinutes(2);
    cycle.Start();
    std::int64_t idleMs = 0;
    const TimeValue end = kMarch29 + 10 * kHour;  // Sunday 11:00, after the clocks went forward
    while (clock.Now() < end) {
        // Around each midnight the user works, so that a credited tick straddles it.
        const TimeValue now = clock.Now();
        const bool nearMidnight =
            (now > kMarch27 + 24 * kHour - 600 && now < kMarch27 + 24 * kHour) ||
            (now > kMarch27 + 48 * kHour - 600 && now < kMarch27 + 48 * kHour);
        // Near a midnight the event is 999, which no branch takes, so nothing changes the user's
        // working state there.
        const unsigned event = nearMidnight ? 999 : random() % 1000;
        if (event < 40) {
            desktop.foreground = static_cast<WindowId>(random() % 5);  // 0: no window
        } else if (event < 43) {
            presence.reading.locked = !presence.reading.locked;
        } else if (event == 43) {
            // Naps last 60 seconds up to just over three hours. One that would cross a midnight,
            // or end within 900 seconds of the window before one, skips the tick with continue.
            const TimeValue nap = static_cast<TimeValue>(60 + random() % (3 * kHour));
            // Never over a midnight, where the user is to be found working.
            if (NearMidnight(now + nap + 900) || (now < kMarch28 && now + nap > kMarch28) ||
                (now < kMarch29 && now + nap > kMarch29)) {
                continue;
            }
            clock.Advance(nap);
            // The uptime clock sleeps the same span in milliseconds, and a suspend begins and ends
            // before the next tick.
            uptime.Sleep(nap * 1000);
            presence.BeginSuspend();
            presence.EndSuspend();
        } else if (event < 50) {
            ASSERT_TRUE(cycle.SaveNow());
        } else if (event == 50) {
            cycle.SetAwayAfterMinutes(static_cast<int>(random() % 4));
        }
        // Bursts of input and stretches without, some longer than the threshold.
        if (random() % 100 < 3) idleMs = (random() % 2) ? 0 : -1;
        idleMs = idleMs < 0 ? 0 : idleMs + 3000;
        if (random() % 100 < 60 && idleMs < 20000) idleMs = 500;
        // Around midnight, input is recent and the screen unlocked, so the tick across midnight is
        // credited.
        if (nearMidnight) {
            idleMs = 500;
            presence.reading.locked = false;
        }
        presence.reading.msSinceInput = idleMs;
        clock.Advance(3);
        uptime.Advance(3000);
        cycle.OnTimer(3000);
    }
    // Commits what the cycle still holds before the last save, so the totals files and timelines
    // describe the same seconds.
    cycle.CommitHeld();
    ASSERT_TRUE(cycle.SaveNow());

    std::map<PresenceState, int> seen;
    // For each date, the active seconds in its timeline, summed by caption and by program, must
    // equal what its two totals files gained. Non-active spans must carry zero seconds.
    for (const std::u16string date : {u"09_03_27", u"09_03_28", u"09_03_29"}) {
        SCOPED_TRACE(std::string(date.begin(), date.end()));
        const auto file = files.files.find(Path(date, kTimelineKind));
        ASSERT_NE(file, files.files.end());
        const TimelineContent read = ParseTimeline(file->second);
        ASSERT_EQ(read.status, TimelineContent::Status::kOk);
        Seconds captions, programs;
        for (const TimelineSpan& span : read.ExpandAll()) {
            ++seen[span.state];
            if (span.state != PresenceState::kActive) {
                EXPECT_EQ(span.seconds, 0);
                continue;
            }
            if (span.seconds == 0) continue;
            captions[span.caption] += span.seconds;
            programs[span.program] += span.seconds;
        }
        // Only the first date had files before, so only it subtracts the earlier totals.
        const bool first = date == u"09_03_27";
        EXPECT_EQ(captions, Gain(first ? before[0] : Seconds{}, Totals(date, kCaptionKind)));
        EXPECT_EQ(programs, Gain(first ? before[1] : Seconds{}, Totals(date, kFilenameKind)));
    }
    // The run went through every state.
    EXPECT_GT(seen[PresenceState::kActive], 10);
    EXPECT_GT(seen[PresenceState::kAway], 10);
    EXPECT_GT(seen[PresenceState::kLocked], 3);
    EXPECT_GT(seen[PresenceState::kAsleep], 3);
}

}  // namespace
}  // namespace vesmar
