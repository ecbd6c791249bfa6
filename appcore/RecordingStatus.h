// What a glance at the recorder tells: its state and today's total, as a plain value that the
// session fills on request. For a panel or tray that shows it, and for the single-instance
// channel that answers a second start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Clock.h"

namespace vesmar {

class CDayCycle;

enum class RecorderState {
    kStopped,    // not started yet, or finished
    kRecording,  // crediting the window in front (including the ticks held before a decision)
    kAway,       // no input for the away threshold
    kLocked,     // the screen is locked
    kAsleep,     // the machine slept since the last tick
};

struct RecordingStatus {
    RecorderState state = RecorderState::kStopped;
    // The time of the latest tick (of the start before the first), 0 before the start.
    TimeValue asOf = 0;
    // Seconds credited on the tables' date so far, the same in the Caption and Filename tables.
    std::int64_t todaySeconds = 0;
    // Distinct window captions and programs credited on that date.
    std::size_t captions = 0;
    std::size_t programs = 0;

    bool operator==(const RecordingStatus&) const = default;
};

// The status of the day cycle: kStopped with nothing counted when there is none, kStopped with
// the last totals once the recording has finished.
RecordingStatus StatusOf(const CDayCycle* cycle, bool finished);

}  // namespace vesmar
