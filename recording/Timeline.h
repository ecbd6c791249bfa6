// The day's timeline as the day cycle hands it on: stretches of time with their state and, when
// active or away, the focused window's caption and program. A sink (the timeline file) joins
// them into spans and stores them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Clock.h"
#include "recording/AwayDecision.h"

namespace vesmar {

struct TimelinePiece {
    TimeValue start = 0;  // UTC seconds, inclusive
    TimeValue end = 0;    // UTC seconds, exclusive; never before start
    PresenceState state = PresenceState::kActive;
    // Seconds credited to caption and program in the date's tables: only active pieces have
    // any. An active piece belongs whole to the date of its end, as its credit does; the others
    // are cut at local midnights.
    std::int64_t seconds = 0;
    std::u16string_view caption;
    std::u16string_view program;
};

class ITimelineSink {
  public:
    virtual ~ITimelineSink() = default;

    // Pieces come in time order; the views need only last for the call.
    virtual void Add(const TimelinePiece& piece) = 0;

    // Stores everything handed on so far, the span still growing included. The day cycle calls
    // it at every save.
    virtual void Flush() = 0;
};

}  // namespace vesmar
