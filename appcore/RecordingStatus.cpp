/*
 * Fills a RecordingStatus from the day cycle: the totals from its Caption and Filename tables, and
 * a state from its latest tick's verdict unless recording has finished.
 */
#include "appcore/RecordingStatus.h"

#include "recording/DayCycle.h"

namespace vesmar {

RecordingStatus StatusOf(const CDayCycle* cycle, bool finished) {
    RecordingStatus status;
    // With no cycle the defaults stand: kStopped, asOf 0, nothing counted.
    if (!cycle) return status;
    status.asOf = cycle->current();
    status.todaySeconds = cycle->captions().Total();
    status.captions = cycle->captions().size();
    status.programs = cycle->filenames().size();
    // A finished recording keeps its totals but stays at the default kStopped.
    if (finished) return status;
    switch (cycle->lastVerdict()) {
        case TickVerdict::kCredit:
        // A held tick is input still being decided, so it shows as recording.
        case TickVerdict::kHold:
            status.state = RecorderState::kRecording;
            break;
        case TickVerdict::kAway:
            status.state = RecorderState::kAway;
            break;
        case TickVerdict::kLocked:
            status.state = RecorderState::kLocked;
            break;
        case TickVerdict::kAsleep:
            status.state = RecorderState::kAsleep;
            break;
    }
    return status;
}

}  // namespace vesmar
