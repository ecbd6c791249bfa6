// Presence sources merged into one: which source each field comes from, any number of sources,
// and missing ones.
#include "platform/CombinedPresence.h"

#include <gtest/gtest.h>

#include <vector>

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
    // The desktop's reading first, then the session's and any further ones, in that order.
    std::vector<PresenceReading> sources;
    PresenceReading expected;
};

// The desktop's and the session's reading, the two sources every desktop has.
CombineCase Pair(const char* name, const PresenceReading& desktop, const PresenceReading& session,
                 const PresenceReading& expected) {
    return CombineCase{name, {desktop, session}, expected};
}

class CombinedPresenceTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombinedPresenceTest, TakesEachFieldFromTheSourcesThatKnowIt) {
    const CombineCase& c = GetParam();
    std::vector<FakePresence> fakes(c.sources.size());
    CCombinedPresence combined;
    for (std::size_t i = 0; i < fakes.size(); ++i) {
        fakes[i].reading = c.sources[i];
        combined.Add(&fakes[i]);
    }
    const PresenceReading got = combined.Read();
    EXPECT_EQ(got.msSinceInput, c.expected.msSinceInput);
    EXPECT_EQ(got.idleInhibited, c.expected.idleInhibited);
    EXPECT_EQ(got.locked, c.expected.locked);
    EXPECT_EQ(got.suspending, c.expected.suspending);
    EXPECT_EQ(got.suspendCount, c.expected.suspendCount);
    for (const FakePresence& fake : fakes) EXPECT_EQ(fake.reads, 1);
}

// logind's readings never tell an idle time; the session bus's may tell an inhibitor.
const CombineCase kCases[] = {
    Pair("NobodyTellsAnything", Reading({}, false, false, false, 0),
         Reading({}, false, false, false, 0), Reading({}, false, false, false, 0)),
    Pair("IdleFromTheDesktop", Reading(42000, false, false, false, 0),
         Reading({}, false, false, false, 0), Reading(42000, false, false, false, 0)),
    Pair("InhibitorFromTheDesktop", Reading(900000, true, false, false, 0),
         Reading({}, false, false, false, 0), Reading(900000, true, false, false, 0)),
    Pair("LockedBySession", Reading(10, false, false, false, 0), Reading({}, false, true, false, 0),
         Reading(10, false, true, false, 0)),
    Pair("LockedByServerSaver", Reading(10, false, true, false, 0),
         Reading({}, false, false, false, 0), Reading(10, false, true, false, 0)),
    Pair("LockedByBoth", Reading(10, false, true, false, 0), Reading({}, false, true, false, 0),
         Reading(10, false, true, false, 0)),
    Pair("SuspendFromSession", Reading(10, false, false, false, 0),
         Reading({}, false, false, true, 3), Reading(10, false, false, true, 3)),
    Pair("ResumedKeepsTheCount", Reading(10, false, false, false, 0),
         Reading({}, false, true, false, 4), Reading(10, false, true, false, 4)),
    Pair("SuspendCountsAdd", Reading(10, false, false, true, 2),
         Reading({}, false, false, false, 5), Reading(10, false, false, true, 7)),
    CombineCase{"NoSourceAtAll", {}, Reading({}, false, false, false, 0)},
    CombineCase{"IdleFromTheFirstThatTellsIt",
                {Reading({}, false, false, false, 0), Reading(42000, false, false, false, 0),
                 Reading(7000, false, false, false, 0)},
                Reading(42000, false, false, false, 0)},
    CombineCase{"AnIdleTimeOfZeroIsTold",
                {Reading(0, false, false, false, 0), Reading(600000, false, false, false, 0)},
                Reading(0, false, false, false, 0)},
    CombineCase{"InhibitedByALaterSource",
                {Reading(900000, false, false, false, 0), Reading({}, false, false, false, 0),
                 Reading({}, true, false, false, 0)},
                Reading(900000, true, false, false, 0)},
    CombineCase{"LockedByTheThirdOnly",
                {Reading(10, false, false, false, 0), Reading({}, false, false, false, 1),
                 Reading({}, false, true, false, 0)},
                Reading(10, false, true, false, 1)},
    CombineCase{"SuspendCountsOfFourAdd",
                {Reading(10, false, false, false, 1), Reading({}, false, false, true, 2),
                 Reading({}, false, false, false, 0), Reading({}, false, false, false, 4)},
                Reading(10, false, false, true, 7)},
};

INSTANTIATE_TEST_SUITE_P(Cases, CombinedPresenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CombineCase>& info) {
                             return info.param.name;
                         });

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
