// The away rule at the threshold's edges, and the sleeps the tracker sees between ticks.
#include "recording/AwayDecision.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePresence.h"

namespace vesmar {
namespace {

constexpr std::int32_t kTick = 3000;
constexpr std::int64_t kMinute = 60 * 1000;

PresenceReading Idle(std::optional<std::int64_t> ms) {
    PresenceReading reading;
    reading.msSinceInput = ms;
    return reading;
}

TEST(AwayDecisionTest, VerdictPerReadingAndThreshold) {
    PresenceReading inhibited = Idle(60 * kMinute);
    inhibited.idleInhibited = true;
    PresenceReading locked = Idle(0);
    locked.locked = true;
    PresenceReading suspending = Idle(0);
    suspending.suspending = true;
    suspending.locked = true;

    struct Case {
        const char* name;
        std::optional<PresenceReading> reading;
        int minutes;
        TickVerdict verdict;
    };
    const Case cases[] = {
        {"no source", std::nullopt, 5, TickVerdict::kCredit},
        {"input now", Idle(0), 5, TickVerdict::kCredit},
        {"input within the tick", Idle(kTick - 1), 5, TickVerdict::kCredit},
        {"no input for a whole tick", Idle(kTick), 5, TickVerdict::kHold},
        {"just below the threshold", Idle(5 * kMinute - 1), 5, TickVerdict::kHold},
        {"at the threshold", Idle(5 * kMinute), 5, TickVerdict::kAway},
        {"far past the threshold", Idle(600 * kMinute), 5, TickVerdict::kAway},
        {"shortest threshold, below", Idle(kMinute - 1), 1, TickVerdict::kHold},
        {"shortest threshold, at", Idle(kMinute), 1, TickVerdict::kAway},
        {"longest threshold, below", Idle(60 * kMinute - 1), 60, TickVerdict::kHold},
        {"longest threshold, at", Idle(60 * kMinute), 60, TickVerdict::kAway},
        {"threshold off", Idle(600 * kMinute), 0, TickVerdict::kCredit},
        {"idle unknown", Idle(std::nullopt), 5, TickVerdict::kCredit},
        {"a video holds the inhibitor", inhibited, 5, TickVerdict::kCredit},
        {"locked right after input", locked, 5, TickVerdict::kLocked},
        {"locked with the threshold off", locked, 0, TickVerdict::kLocked},
        {"suspending while locked", suspending, 5, TickVerdict::kAsleep},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideTick(c.reading, kTick, c.minutes), c.verdict) << c.name;
    }
}

TEST(AwayDecisionTest, TicksHeldByAKilledRunAreDecidedAsTheThresholdWouldHave) {
    PresenceReading inhibited = Idle(60 * kMinute);
    inhibited.idleInhibited = true;
    PresenceReading locked = Idle(0);
    locked.locked = true;

    struct Case {
        const char* name;
        std::optional<PresenceReading> reading;
        std::int64_t heldForMs;  // since the first held tick began
        int minutes;
        TickVerdict verdict;
    };
    const Case cases[] = {
        {"no source", std::nullopt, 10 * kMinute, 1, TickVerdict::kCredit},
        {"idle time unknown", Idle(std::nullopt), 10 * kMinute, 1, TickVerdict::kCredit},
        {"threshold off", Idle(60 * kMinute), 10 * kMinute, 0, TickVerdict::kCredit},
        {"display kept on", inhibited, 10 * kMinute, 1, TickVerdict::kCredit},
        {"locked now", locked, 10 * kMinute, 1, TickVerdict::kAway},
        {"input came in time", Idle(20000), 70000, 1, TickVerdict::kCredit},
        {"input came just in time", Idle(10001), 70000, 1, TickVerdict::kCredit},
        {"input came at the threshold", Idle(10000), 70000, 1, TickVerdict::kAway},
        {"input came late", Idle(1000), 10 * kMinute, 1, TickVerdict::kAway},
        {"no input since, below the threshold", Idle(50000), 40000, 1, TickVerdict::kHold},
        {"no input since, at the threshold", Idle(70000), kMinute, 1, TickVerdict::kAway},
        {"no input since, the program down for hours", Idle(3 * 60 * kMinute), 3 * 60 * kMinute, 5,
         TickVerdict::kAway},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideEarlierHeld(c.reading, c.heldForMs, c.minutes), c.verdict) << c.name;
    }
}

TEST(AwayDecisionTest, TrackerSeesASleepAsAClockGap) {
    FakeUptimeClock uptime;
    CPresenceTracker tracker(nullptr, &uptime);
    EXPECT_FALSE(tracker.Observe(kTick, 5).slept);  // nothing to compare the first tick with
    uptime.Advance(kTick);
    EXPECT_FALSE(tracker.Observe(kTick, 5).slept);
    uptime.Sleep(kMinSleepMs - 1);
    uptime.Advance(kTick);
    EXPECT_FALSE(tracker.Observe(kTick, 5).slept);
    uptime.Sleep(2 * kMinute);
    uptime.Advance(kTick);
    const TickObservation seen = tracker.Observe(kTick, 5);
    EXPECT_TRUE(seen.slept);
    EXPECT_EQ(seen.sleptMs, 2 * kMinute);
    EXPECT_EQ(seen.verdict, TickVerdict::kCredit);  // no presence source: every tick counts
    uptime.Advance(kTick);
    EXPECT_FALSE(tracker.Observe(kTick, 5).slept);
}

TEST(AwayDecisionTest, TrackerSeesAnAnnouncedSuspendWithoutAGap) {
    FakePresence presence;
    presence.reading.msSinceInput = 0;
    CPresenceTracker tracker(&presence, nullptr);
    EXPECT_FALSE(tracker.Observe(kTick, 5).slept);
    presence.BeginSuspend();
    EXPECT_EQ(tracker.Observe(kTick, 5).verdict, TickVerdict::kAsleep);
    presence.EndSuspend();
    const TickObservation seen = tracker.Observe(kTick, 5);
    EXPECT_FALSE(seen.slept);  // the suspend was already seen under way
    EXPECT_EQ(seen.verdict, TickVerdict::kCredit);

    // Announced and over between two ticks: the count tells.
    presence.BeginSuspend();
    presence.EndSuspend();
    const TickObservation after = tracker.Observe(kTick, 5);
    EXPECT_TRUE(after.slept);
    EXPECT_EQ(after.sleptMs, 0);
    EXPECT_EQ(presence.reads, 4);
}

}  // namespace
}  // namespace vesmar
