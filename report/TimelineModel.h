// One day's timeline as the views show it: the spans of the day's timeline file in file order
// and, for each, the local offset at its end (the file stores only the one at its start).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "storage/TimelineFile.h"

namespace vesmar {

struct TimelineView {
    LocalTime date;  // year, month and day
    std::span<const StoredSpan> spans;
    std::span<const std::u16string> texts;     // the file's texts, by the spans' numbers
    std::span<const std::int32_t> endOffsets;  // one per span
};

// The local offset at each span's end: the next span's offset when it starts there; else the
// clock's offset at the end when the clock agrees with the span's offset at its start (the
// program reads in the zone it recorded in, and a change of offset inside the span shows);
// else the span's own offset.
std::vector<std::int32_t> TimelineEndOffsets(std::span<const StoredSpan> spans,
                                             const IClock& clock);

}  // namespace vesmar
