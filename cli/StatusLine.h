// The one-glance status vesmar-report prints for a panel (Waybar, Polybar, i3blocks): today's
// recorded total and what the running program is doing, read from the files it saves every minute.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "storage/TimelineFile.h"

namespace vesmar {

// How long after its end the timeline's last span still tells the program's state: the running
// program appends to the timeline every minute, plus a tick and some slack.
inline constexpr TimeValue kStatusFreshSeconds = 90;

enum class StatusState { kRecording, kAway, kLocked, kAsleep, kPaused, kNotRecording };

struct PanelStatus {
    std::int64_t todaySeconds = 0;
    StatusState state = StatusState::kNotRecording;
    std::u16string program;  // the window's program while recording, else empty
};

// The state of the last span when it ended at most kStatusFreshSeconds before now (or ends
// later), else kNotRecording.
PanelStatus StatusOfDay(std::int64_t todaySeconds, const TimelineContent& timeline, TimeValue now);

// The state as one word: recording, away, locked, asleep, paused, or "not recording".
std::string_view StatusWord(StatusState state);

// The state as a CSS class name: the word, with "stopped" for "not recording".
std::string_view StatusClass(StatusState state);

// "5 h 2 min", "0 min": whole hours and minutes, for a narrow panel.
std::string ShortDuration(std::int64_t seconds);

// One line: "5 h 2 min · recording".
void WriteTextStatus(std::ostream& out, const PanelStatus& status);

// {"text": ..., "tooltip": ..., "class": ...} on one line, the object Waybar's custom modules
// read. The tooltip names the program in front, with controls blanked and Pango's markup
// characters escaped, since Waybar reads both texts as markup.
void WriteJsonStatus(std::ostream& out, const PanelStatus& status);

}  // namespace vesmar
