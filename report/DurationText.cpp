/*
 * Formats second counts as day, hour and minute text appended to a caller's string; FormatDuration
 * appends to a fresh string.
 */
#include "report/DurationText.h"

#include <charconv>

namespace vesmar {
namespace {

void AppendNumber(std::u16string& text, std::int64_t value) {
    // 24 chars hold any int64 with its sign.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

}  // namespace

std::u16string FormatDuration(std::int64_t seconds) {
    std::u16string text;
    AppendDuration(text, seconds);
    return text;
}

void AppendDuration(std::u16string& text, std::int64_t seconds) {
    // Every division truncates toward zero, so a negative input gives negative parts.
    const std::int64_t days = seconds / 86400;
    // Hours and minutes are what is left after the larger unit. 90061 s gives 1 day, 25 - 24 = 1
    // hour and 1501 - 1500 = 1 min.
    const std::int64_t hours = seconds / 3600 - 24 * days;
    const std::int64_t minutes = seconds / 60 - 60 * (seconds / 3600);

    if (days != 0) {
        AppendNumber(text, days);
        text += u" day ";
    }
    if (hours != 0) {
        AppendNumber(text, hours);
        text += u" hour ";
    }
    AppendNumber(text, minutes);
    text += u" min";
}

}  // namespace vesmar
