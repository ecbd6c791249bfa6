// The desktop's presence and the session's merged into one: which side each field comes from,
// and a missing side.
#include "platform/CombinedPresence.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePresence.h"

namespace vesmar {
namespace {

PresenceReading Reading(std::optional<std::int64_t> idleMs, bool inhibited, bool locked,
                        bool suspending, std::uint64_t suspends) {
    PresenceReading reading;
    reading.msSinceInput = idleMs;
    reading.idleInhibited = inhibited;
    reading.locked = locked;
    reading.suspending = suspending;
    reading.suspendCount = suspends;
    return reading;
}

struct CombineCase {
    const char* name;
    PresenceReading desktop;
    PresenceReading session;
    PresenceReading expected;
};

class CombinedPresenceTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombinedPresenceTest, TakesEachFieldFromTheSideThatKnowsIt) {
    const CombineCase& c = GetParam();
    FakePresence desktop;
    FakePresence session;
    desktop.reading = c.desktop;
    session.reading = c.session;
    CCombinedPresence combined(&desktop, &session);
    const PresenceReading got = combined.Read();
    EXPECT_EQ(got.msSinceInput, c.expected.msSinceInput);
    EXPECT_EQ(got.idleInhibited, c.expected.idleInhibited);
    EXPECT_EQ(got.locked, c.expected.locked);
    EXPECT_EQ(got.suspending, c.expected.suspending);
    EXPECT_EQ(got.suspendCount, c.expected.suspendCount);
    EXPECT_EQ(desktop.reads, 1);
    EXPECT_EQ(session.reads, 1);
}

// The session side never knows the idle time; logind's readings leave it empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombinedPresenceTest,
    ::testing::Values(
        CombineCase{"NobodyTellsAnything", Reading({}, false, false, false, 0),
                    Reading({}, false, false, false, 0), Reading({}, false, false, false, 0)},
        CombineCase{"IdleFromTheDesktop", Reading(42000, false, false, false, 0),
                    Reading({}, false, false, false, 0), Reading(42000, false, false, false, 0)},
        CombineCase{"InhibitorFromTheDesktop", Reading(900000, true, false, false, 0),
                    Reading({}, false, false, false, 0), Reading(900000, true, false, false, 0)},
        CombineCase{"LockedBySession", Reading(10, false, false, false, 0),
                    Reading({}, false, true, false, 0), Reading(10, false, true, false, 0)},
        CombineCase{"LockedByServerSaver", Reading(10, false, true, false, 0),
                    Reading({}, false, false, false, 0), Reading(10, false, true, false, 0)},
        CombineCase{"LockedByBoth", Reading(10, false, true, false, 0),
                    Reading({}, false, true, false, 0), Reading(10, false, true, false, 0)},
        CombineCase{"SuspendFromSession", Reading(10, false, false, false, 0),
                    Reading({}, false, false, true, 3), Reading(10, false, false, true, 3)},
        CombineCase{"ResumedKeepsTheCount", Reading(10, false, false, false, 0),
                    Reading({}, false, true, false, 4), Reading(10, false, true, false, 4)},
        CombineCase{"SuspendCountsAdd", Reading(10, false, false, true, 2),
                    Reading({}, false, false, false, 5), Reading(10, false, false, true, 7)}),
    [](const ::testing::TestParamInfo<CombineCase>& info) { return info.param.name; });

TEST(CombinedPresenceSidesTest, AMissingSideTellsNothing) {
    FakePresence desktop;
    desktop.reading = Reading(5000, true, false, false, 0);
    FakePresence session;
    session.BeginSuspend();
    session.reading.locked = true;

    CCombinedPresence desktopOnly(&desktop, nullptr);
    const PresenceReading fromDesktop = desktopOnly.Read();
    EXPECT_EQ(fromDesktop.msSinceInput, 5000);
    EXPECT_TRUE(fromDesktop.idleInhibited);
    EXPECT_FALSE(fromDesktop.locked);
    EXPECT_EQ(fromDesktop.suspendCount, 0u);

    CCombinedPresence sessionOnly(nullptr, &session);
    const PresenceReading fromSession = sessionOnly.Read();
    EXPECT_FALSE(fromSession.msSinceInput.has_value());
    EXPECT_TRUE(fromSession.locked);
    EXPECT_TRUE(fromSession.suspending);
    EXPECT_EQ(fromSession.suspendCount, 1u);

    CCombinedPresence neither(nullptr, nullptr);
    const PresenceReading nothing = neither.Read();
    EXPECT_FALSE(nothing.msSinceInput.has_value());
    EXPECT_FALSE(nothing.locked || nothing.suspending);
}

}  // namespace
}  // namespace vesmar
