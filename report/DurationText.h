// Seconds as the short day, hour and minute text every report shows ("1 day 1 hour 0 min").
#pragma once

#include <cstdint>
#include <string>

namespace vesmar {

// Whole days, hours and minutes of seconds; leftover seconds are dropped, each part keeps the
// sign of the input, a zero day or hour part is left out and the minute part is always there.
std::u16string FormatDuration(std::int64_t seconds);

// Appends the same text to text, for callers that build a larger text.
void AppendDuration(std::u16string& text, std::int64_t seconds);

}  // namespace vesmar
