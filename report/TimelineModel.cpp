/*
 * Computes, for each span of a day's timeline, the local offset at its end, with one entry per
 * span in the same order.
 */
#include "report/TimelineModel.h"

#include <optional>

namespace vesmar {

std::vector<std::int32_t> TimelineEndOffsets(std::span<const StoredSpan> spans,
                                             const IClock& clock) {
    std::vector<std::int32_t> offsets;
    offsets.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const StoredSpan& span = spans[i];
        // Where two spans meet, the next span's stored offset is taken as this span's end offset,
        // and the clock is not asked.
        if (i + 1 < spans.size() && spans[i + 1].start == span.end) {
            offsets.push_back(spans[i + 1].offset);
            continue;
        }
        const std::optional<LocalTime> atStart = clock.ToLocal(span.start);
        const std::optional<LocalTime> atEnd = clock.ToLocal(span.end);
        // The clock's end offset is used only when it reproduces the stored offset at the start.
        // If either lookup fails, or the offsets differ, the stored offset is reused.
        const bool sameZone = atStart && LocalOffset(span.start, *atStart) == span.offset;
        offsets.push_back(sameZone && atEnd ? LocalOffset(span.end, *atEnd) : span.offset);
    }
    return offsets;
}

}  // namespace vesmar
