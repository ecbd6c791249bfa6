#include "cli/StatusLine.h"

#include "cli/ReportOutput.h"
#include "cli/SafeText.h"
#include "platform/TextConversion.h"

namespace vesmar {
namespace {

StatusState StateOf(PresenceState state) {
    switch (state) {
        case PresenceState::kActive:
            return StatusState::kRecording;
        case PresenceState::kAway:
            return StatusState::kAway;
        case PresenceState::kLocked:
            return StatusState::kLocked;
        case PresenceState::kAsleep:
            return StatusState::kAsleep;
        case PresenceState::kPaused:
            return StatusState::kPaused;
    }
    return StatusState::kNotRecording;
}

// text with &, < and > as Pango markup's entities.
std::u16string MarkupEscaped(std::u16string_view text) {
    std::u16string escaped;
    for (const char16_t c : text) {
        if (c == u'&')
            escaped += u"&amp;";
        else if (c == u'<')
            escaped += u"&lt;";
        else if (c == u'>')
            escaped += u"&gt;";
        else
            escaped += c;
    }
    return escaped;
}

std::string StatusText(const PanelStatus& status) {
    return ShortDuration(status.todaySeconds) + " \u00b7 " + std::string(StatusWord(status.state));
}

}  // namespace

PanelStatus StatusOfDay(std::int64_t todaySeconds, const TimelineContent& timeline, TimeValue now) {
    PanelStatus status;
    status.todaySeconds = todaySeconds;
    const std::vector<StoredSpan>& spans = timeline.spans;
    if (spans.empty() || spans.back().end + kStatusFreshSeconds < now) return status;
    status.state = StateOf(spans.back().state);
    if (status.state == StatusState::kRecording && spans.back().program < timeline.texts.size())
        status.program = timeline.texts[spans.back().program];
    return status;
}

std::string_view StatusWord(StatusState state) {
    switch (state) {
        case StatusState::kRecording:
            return "recording";
        case StatusState::kAway:
            return "away";
        case StatusState::kLocked:
            return "locked";
        case StatusState::kAsleep:
            return "asleep";
        case StatusState::kPaused:
            return "paused";
        case StatusState::kNotRecording:
            break;
    }
    return "not recording";
}

std::string_view StatusClass(StatusState state) {
    return state == StatusState::kNotRecording ? "stopped" : StatusWord(state);
}

std::string ShortDuration(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    std::string text;
    if (hours > 0) text = std::to_string(hours) + " h ";
    return text + std::to_string(minutes) + " min";
}

void WriteTextStatus(std::ostream& out, const PanelStatus& status) {
    out << StatusText(status) << "\n";
}

void WriteJsonStatus(std::ostream& out, const PanelStatus& status) {
    std::u16string tooltip = u"Vesmar today: " + FromUtf8(ShortDuration(status.todaySeconds)) +
                             u"\n" + FromUtf8(std::string(StatusWord(status.state)));
    if (!status.program.empty()) tooltip += u": " + MarkupEscaped(TerminalText(status.program));
    out << "{\"text\": " << JsonString(FromUtf8(StatusText(status)))
        << ", \"tooltip\": " << JsonString(tooltip) << ", \"class\": \""
        << StatusClass(status.state) << "\"}\n";
}

}  // namespace vesmar
