// The uptime clocks: what a gap between them means, and the Linux clocks' own readings.
#include <gtest/gtest.h>

#include "platform/fake/FakePresence.h"
#include "platform/linux/PosixUptimeClock.h"

namespace vesmar {
namespace {

TEST(UptimeClockTest, SleptBetweenIsTheGrowthOfTheGap) {
    struct Case {
        UptimeReading earlier, later;
        std::int64_t slept;
    };
    const Case cases[] = {
        {{100, 100}, {3100, 3100}, 0},          // awake all along
        {{100, 500}, {3100, 3500}, 0},          // an old gap that did not grow
        {{100, 100}, {3100, 63100}, 60000},     // a minute asleep within the tick
        {{100, 100}, {100, 7200100}, 7200000},  // asleep the whole time
        {{100, 100}, {3100, 3099}, 0},          // read order jitter never counts as sleep
    };
    for (const Case& c : cases) EXPECT_EQ(SleptBetween(c.earlier, c.later), c.slept);
}

TEST(UptimeClockTest, FakeSleepsOnlyTheBootClock) {
    FakeUptimeClock clock;
    const UptimeReading start = clock.Read();
    clock.Advance(3000);
    EXPECT_EQ(SleptBetween(start, clock.Read()), 0);
    clock.Sleep(45000);
    clock.Advance(3000);
    EXPECT_EQ(SleptBetween(start, clock.Read()), 45000);
}

TEST(UptimeClockTest, LinuxClocksRunTogetherWhileAwake) {
    PosixUptimeClock clock;
    const UptimeReading first = clock.Read();
    const UptimeReading second = clock.Read();
    EXPECT_GT(first.awakeMs, 0);
    EXPECT_GE(first.sinceBootMs, first.awakeMs);
    EXPECT_GE(second.awakeMs, first.awakeMs);
    // Nobody suspends the test machine between two reads.
    EXPECT_EQ(SleptBetween(first, second), 0);
}

}  // namespace
}  // namespace vesmar
