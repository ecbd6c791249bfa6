// The dating of the last input from idle notifications taken in once per tick: a feed of events,
// each with the time it was taken in, then the idle time read at a later moment.
#include "platform/wayland/IdleEstimate.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesmar {
namespace {

constexpr std::int64_t kTimeout = 1000;

struct Event {
    std::int64_t seenMs;
    bool idled;  // false: resumed
};

struct Case {
    const char* what;
    std::vector<Event> feed;
    std::int64_t readMs;
    std::int64_t expectedMs;
    bool expectedIdle;
};

TEST(IdleEstimate, DatesTheLastInputFromTheFeed) {
    const std::vector<Case> cases{
        {"nothing yet: input within the timeout", {}, 5000, 0, false},
        {"idled taken in at once: input one timeout ago", {{4000, true}}, 4000, 1000, true},
        {"idled taken in a tick late: dated no earlier than the event allows",
         {{6000, true}},
         9000,
         4000,
         true},
        {"resumed: input now", {{4000, true}, {9000, false}}, 9000, 0, false},
        {"idled, resumed and idled again between two readings: the last idled dates it",
         {{4000, true}, {7000, false}, {7000, true}},
         10000,
         4000,
         true},
        {"a second idled without a resumed keeps the first dating",
         {{4000, true}, {8000, true}},
         8000,
         5000,
         true},
        {"a resumed that was not idle changes nothing", {{2000, false}}, 3000, 0, false},
        {"at a one-hour threshold", {{1000, true}}, 3600000, 3600000, true},
    };
    for (const Case& c : cases) {
        CIdleEstimate estimate(kTimeout);
        for (const Event& e : c.feed) {
            if (e.idled) {
                estimate.Idled(e.seenMs);
            } else {
                estimate.Resumed();
            }
        }
        EXPECT_EQ(estimate.MsSinceInput(c.readMs), c.expectedMs) << c.what;
        EXPECT_EQ(estimate.idle(), c.expectedIdle) << c.what;
    }
}

// Read once per three-second tick while the user stops at lastInput: the compositor says idled
// one timeout later, and the next tick takes it in. Every tick's idle time is late by less than
// a tick and never early. Whether a tick saw input is told right, except for the one tick after
// a last input within one timeout before a tick: that tick is taken for one with input.
TEST(IdleEstimate, StaysWithinATickOfTheTruth) {
    constexpr std::int64_t kTick = 3000;
    for (const std::int64_t lastInput : {10200, 11000, 11500, 11999, 12000, 12001, 13000}) {
        CIdleEstimate estimate(kTimeout);
        bool idledSent = false;
        for (std::int64_t now = kTick; now <= 90000; now += kTick) {
            if (!idledSent && now >= lastInput + kTimeout) {
                estimate.Idled(now);
                idledSent = true;
            }
            const std::int64_t truth = now > lastInput ? now - lastInput : 0;
            const std::int64_t told = estimate.MsSinceInput(now);
            EXPECT_LE(told, truth) << lastInput << " at " << now;
            EXPECT_LT(truth - told, kTick) << lastInput << " at " << now;
            const std::int64_t tickBefore = now - kTick;
            const bool justBeforeATick =
                lastInput > tickBefore - kTimeout && lastInput <= tickBefore;
            if (!justBeforeATick) {
                EXPECT_EQ(told < kTick, truth < kTick) << lastInput << " at " << now;
            }
        }
    }
}

// Readings as the program makes them: the events taken in, then the probe's step, then whether
// an inhibitor is held and the idle time. Each case is one story, a reading per row.
TEST(IdleEstimate, ProbesForAnInhibitorWhileIdle) {
    using Step = CIdleEstimate::ProbeStep;
    enum class Feed { kNothing, kIdled, kResumed, kProbeIdled };
    struct Reading {
        std::int64_t nowMs;
        Feed feed;
        Step step;
        bool inhibited;
        std::int64_t msSinceInput;
    };
    struct Story {
        const char* what;
        std::vector<Reading> readings;
    };
    const std::vector<Story> stories{
        {"not idle: no probe",
         {{3000, Feed::kNothing, Step::kKeep, false, 0},
          {6000, Feed::kResumed, Step::kKeep, false, 0}}},
        {"no inhibitor: each probe goes idle and a fresh one is asked for",
         {{3000, Feed::kIdled, Step::kRenew, false, 1000},
          {6000, Feed::kProbeIdled, Step::kRenew, false, 4000},
          {9000, Feed::kProbeIdled, Step::kRenew, false, 7000}}},
        {"readings sooner than twice the timeout after the probe do not count",
         {{3000, Feed::kIdled, Step::kRenew, false, 1000},
          {4900, Feed::kNothing, Step::kKeep, false, 2900},
          {4950, Feed::kNothing, Step::kKeep, false, 2950},
          {5000, Feed::kNothing, Step::kKeep, false, 3000},
          {5100, Feed::kNothing, Step::kKeep, true, 3100}}},
        {"an inhibitor taken while idle: held from the second reading that finds the probe quiet "
         "for twice the timeout, until the probe goes idle; the idle time counts from then",
         {{3000, Feed::kIdled, Step::kRenew, false, 1000},
          {6000, Feed::kNothing, Step::kKeep, false, 4000},
          {9000, Feed::kNothing, Step::kKeep, true, 7000},
          {60000, Feed::kNothing, Step::kKeep, true, 58000},
          {63000, Feed::kProbeIdled, Step::kRenew, false, 1000},
          {66000, Feed::kProbeIdled, Step::kRenew, false, 4000}}},
        {"a compositor late once: the probe quiet at one reading, idle at the next",
         {{3000, Feed::kIdled, Step::kRenew, false, 1000},
          {6000, Feed::kNothing, Step::kKeep, false, 4000},
          {9000, Feed::kProbeIdled, Step::kRenew, false, 7000},
          {12000, Feed::kNothing, Step::kKeep, false, 10000}}},
        {"input under the inhibitor, where the compositor tells it: the probe is dropped",
         {{3000, Feed::kIdled, Step::kRenew, false, 1000},
          {6000, Feed::kNothing, Step::kKeep, false, 4000},
          {9000, Feed::kNothing, Step::kKeep, true, 7000},
          {12000, Feed::kResumed, Step::kDrop, false, 0},
          {15000, Feed::kIdled, Step::kRenew, false, 1000},
          {18000, Feed::kNothing, Step::kKeep, false, 4000}}},
        {"a probe that went idle without an inhibitor does not move the dating",
         {{3000, Feed::kIdled, Step::kRenew, false, 1000},
          {9000, Feed::kProbeIdled, Step::kRenew, false, 7000}}},
    };
    for (const Story& story : stories) {
        CIdleEstimate estimate(kTimeout);
        for (const Reading& r : story.readings) {
            switch (r.feed) {
                case Feed::kNothing:
                    break;
                case Feed::kIdled:
                    estimate.Idled(r.nowMs);
                    break;
                case Feed::kResumed:
                    estimate.Resumed();
                    break;
                case Feed::kProbeIdled:
                    estimate.ProbeIdled(r.nowMs);
                    break;
            }
            EXPECT_EQ(estimate.NextProbeStep(r.nowMs), r.step) << story.what << " at " << r.nowMs;
            EXPECT_EQ(estimate.CheckInhibited(r.nowMs), r.inhibited)
                << story.what << " at " << r.nowMs;
            EXPECT_EQ(estimate.MsSinceInput(r.nowMs), r.msSinceInput)
                << story.what << " at " << r.nowMs;
        }
    }
}

}  // namespace
}  // namespace vesmar
