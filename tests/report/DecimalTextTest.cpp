#include "report/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesmar {
namespace {

std::u16string TwoDecimals(double value) {
    std::u16string text;
    AppendTwoDecimals(text, value);
    return text;
}

TEST(AppendTwoDecimals, RoundsTheExactValueWithHalvesAwayFromZero) {
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.0, u"0.00"},
        {75.0, u"75.00"},
        {100.0, u"100.00"},
        {0.125, u"0.13"},  // exactly halfway: away from zero, where printf gives 0.12
        {0.375, u"0.38"},
        {0.625, u"0.63"},
        {0.025, u"0.03"},  // stored a little above the half
        {1.005, u"1.00"},  // stored a little below the half
        {0.145, u"0.14"},  // stored a little below the half
        {0.005, u"0.01"},  // stored a little above the half
        {0.004999, u"0.00"},
        {99.995, u"100.00"},  // carries into a new digit (stored above the half)
        {12.344999, u"12.34"},
        {-0.125, u"-0.13"},
        {-1.5, u"-1.50"},
        {-0.001, u"-0.00"},  // the sign stays, as with printf
        {1e-300, u"0.00"},
        {static_cast<float>(1.0 / 3.0 * 100.0), u"33.33"},
        {9223372036854775808.0, u"9223372036854775808.00"},
        {1e22, u"10000000000000000000000.00"},
        {std::numeric_limits<double>::infinity(), u"inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(TwoDecimals(c.value), c.text) << c.value;
}

TEST(AppendTwoDecimals, AppendsToWhatIsThere) {
    std::u16string text = u"t:";
    AppendTwoDecimals(text, 25.0);
    EXPECT_EQ(text, u"t:25.00");
}

}  // namespace
}  // namespace vesmar
