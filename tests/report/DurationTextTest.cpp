/*
 * Checks that FormatDuration writes whole days, hours and minutes, drops leftover seconds and
 * leaves out a zero day or hour part while always writing minutes; on negative input each part
 * keeps its sign.
 */
#include "report/DurationText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vesmar {
namespace {

// One input in seconds and the exact text expected for it.
struct DurationCase {
    std::int64_t seconds;
    const char16_t* text;
};

TEST(FormatDuration, WritesDaysHoursAndMinutes) {
    const DurationCase cases[] = {
        {0, u"0 min"},
        {3, u"0 min"},
        {59, u"0 min"},
        {60, u"1 min"},
        {119, u"1 min"},
        {3599, u"59 min"},
        {3600, u"1 hour 0 min"},
        {3660, u"1 hour 1 min"},
        {86399, u"23 hour 59 min"},
        {86400, u"1 day 0 min"},
        {86460, u"1 day 1 min"},
        {90000, u"1 day 1 hour 0 min"},
        {90061, u"1 day 1 hour 1 min"},
        {180300, u"2 day 2 hour 5 min"},
        {8640000, u"100 day 0 min"},
        // Each part takes the sign of the input: the divisions truncate toward zero.
        {-3, u"0 min"},
        {-60, u"-1 min"},
        {-3600, u"-1 hour 0 min"},
        {-90061, u"-1 day -1 hour -1 min"},
        {std::numeric_limits<std::int64_t>::max(), u"106751991167300 day 15 hour 30 min"},
        {std::numeric_limits<std::int64_t>::min(), u"-106751991167300 day -15 hour -30 min"},
    };
    // Streaming the seconds names the failing input, e.g. the largest int64 gives 106751991167300
    // days with 55800 seconds left, which is 15 hours 30 minutes.
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace vesmar
