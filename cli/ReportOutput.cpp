#include "cli/ReportOutput.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/SafeText.h"
#include "platform/TextConversion.h"
#include "report/CalendarDate.h"
#include "report/DurationText.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

struct KindTable {
    std::u16string_view kind;
    const ReportTableData& table;
};

std::string IsoDate(const LocalTime& date) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

std::string CsvField(std::u16string_view text) {
    std::string utf8 = ToUtf8(text);
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string quoted = "\"";
    for (char c : utf8) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace

std::string JsonString(std::u16string_view text) {
    std::string json = "\"";
    for (char c : ToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    json += '"';
    return json;
}

namespace {

void WriteJsonTable(std::ostream& out, const ReportTableData& table) {
    out << "{\"totalSeconds\": " << table.totalSeconds
        << ", \"total\": " << JsonString(FormatDuration(table.totalSeconds)) << ", \"entries\": [";
    bool first = true;
    for (const ReportEntry& entry : table.rows) {
        out << (first ? "\n    " : ",\n    ") << "{\"key\": " << JsonString(entry.m_strKey)
            << ", \"seconds\": " << entry.m_nSeconds
            << ", \"duration\": " << JsonString(FormatDuration(entry.m_nSeconds)) << "}";
        first = false;
    }
    out << (first ? "]}" : "\n  ]}");
}

// Characters a terminal shows for UTF-8 text: the bytes that start a code point.
std::size_t ShownWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// HH:MM:SS of t's local time at offset.
std::string LocalClockTime(TimeValue t, std::int32_t offset) {
    return LocalIsoTime(t, offset).substr(11, 8);
}

}  // namespace

std::string LocalIsoTime(TimeValue t, std::int32_t offset) {
    const std::int64_t local = t + offset;
    const std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    const auto secondOfDay = static_cast<int>(local - days * 86400);
    const LocalTime date = DateOfDayNumber(days);
    const std::int32_t magnitude = offset < 0 ? -offset : offset;
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year,
                          date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
                          secondOfDay % 60, offset < 0 ? '-' : '+', magnitude / 3600,
                          magnitude / 60 % 60);
    if (magnitude % 60 != 0 && n > 0) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ":%02d",
                           magnitude % 60);
    }
    return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

std::vector<std::int32_t> TimelineEndOffsets(std::span<const TimelineSpan> spans,
                                             const IClock& clock) {
    std::vector<std::int32_t> offsets;
    offsets.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const TimelineSpan& span = spans[i];
        if (i + 1 < spans.size() && spans[i + 1].start == span.end) {
            offsets.push_back(spans[i + 1].offset);
            continue;
        }
        const std::optional<LocalTime> atStart = clock.ToLocal(span.start);
        const std::optional<LocalTime> atEnd = clock.ToLocal(span.end);
        const bool sameZone = atStart && LocalOffset(span.start, *atStart) == span.offset;
        offsets.push_back(sameZone && atEnd ? LocalOffset(span.end, *atEnd) : span.offset);
    }
    return offsets;
}

void WriteTextTimeline(std::ostream& out, const TimelineView& timeline) {
    std::vector<std::string> programs;
    std::size_t width = 0;
    for (const TimelineSpan& span : timeline.spans) {
        programs.push_back(ToUtf8(TerminalText(span.program)));
        width = std::max(width, ShownWidth(programs.back()));
    }
    for (std::size_t i = 0; i < timeline.spans.size(); ++i) {
        const TimelineSpan& span = timeline.spans[i];
        std::string line = LocalClockTime(span.start, span.offset) + "-" +
                           LocalClockTime(span.end, timeline.endOffsets[i]) + "  ";
        const std::string_view state = PresenceStateName(span.state);
        line += state;
        if (!span.program.empty() || !span.caption.empty()) {
            line += std::string(6 - std::min<std::size_t>(state.size(), 6), ' ') + "  ";
            line += programs[i];
            if (!span.caption.empty()) {
                line += std::string(width - ShownWidth(programs[i]), ' ') + "  ";
                line += ToUtf8(TerminalText(span.caption));
            }
        }
        out << line << "\n";
    }
}

void WriteCsvTimeline(std::ostream& out, const TimelineView& timeline) {
    out << "start,end,seconds,state,program,caption\r\n";
    for (std::size_t i = 0; i < timeline.spans.size(); ++i) {
        const TimelineSpan& span = timeline.spans[i];
        out << LocalIsoTime(span.start, span.offset) << ','
            << LocalIsoTime(span.end, timeline.endOffsets[i]) << ',' << span.seconds << ','
            << PresenceStateName(span.state) << ',' << CsvField(SpreadsheetText(span.program))
            << ',' << CsvField(SpreadsheetText(span.caption)) << "\r\n";
    }
}

void WriteJsonTimeline(std::ostream& out, const TimelineView& timeline) {
    out << "{\n  \"view\": \"timeline\",\n  \"date\": \"" << IsoDate(timeline.date)
        << "\",\n  \"spans\": [";
    for (std::size_t i = 0; i < timeline.spans.size(); ++i) {
        const TimelineSpan& span = timeline.spans[i];
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"start\": \""
            << LocalIsoTime(span.start, span.offset) << "\", \"end\": \""
            << LocalIsoTime(span.end, timeline.endOffsets[i]) << "\", \"startUtc\": " << span.start
            << ", \"endUtc\": " << span.end << ", \"seconds\": " << span.seconds
            << ", \"state\": \"" << PresenceStateName(span.state)
            << "\", \"program\": " << JsonString(span.program)
            << ", \"caption\": " << JsonString(span.caption) << "}";
    }
    out << (timeline.spans.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void WriteTextReport(std::ostream& out, const ReportModel& report) {
    out << ToUtf8(TerminalText(report.title)) << "\n";
    for (const KindTable& part :
         {KindTable{kCaptionKind, report.captions}, KindTable{kFilenameKind, report.filenames}}) {
        const std::vector<ReportEntry>& entries = part.table.rows;
        out << "\n" << ToUtf8(part.kind) << " (" << entries.size() << ")\n";
        std::vector<std::string> durations;
        std::size_t width = 0;
        for (const ReportEntry& entry : entries) {
            durations.push_back(ToUtf8(FormatDuration(entry.m_nSeconds)));
            width = std::max(width, durations.back().size());
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out << "  " << std::string(width - durations[i].size(), ' ') << durations[i] << "  "
                << ToUtf8(TerminalText(entries[i].m_strKey)) << "\n";
        }
    }
}

void WriteCsvReport(std::ostream& out, const ReportModel& report) {
    out << "kind,key,seconds\r\n";
    for (const KindTable& part :
         {KindTable{kCaptionKind, report.captions}, KindTable{kFilenameKind, report.filenames}}) {
        for (const ReportEntry& entry : part.table.rows) {
            out << ToUtf8(part.kind) << ',' << CsvField(SpreadsheetText(entry.m_strKey)) << ','
                << entry.m_nSeconds << "\r\n";
        }
    }
}

void WriteJsonReport(std::ostream& out, std::string_view view, const ReportModel& report) {
    out << "{\n  \"view\": " << JsonString(FromLatin1(view)) << ",\n  \"from\": \""
        << IsoDate(report.dates.first) << "\""
        << ",\n  \"to\": \"" << IsoDate(report.dates.last) << "\""
        << ",\n  \"title\": " << JsonString(report.title) << ",\n  \"caption\": ";
    WriteJsonTable(out, report.captions);
    out << ",\n  \"filename\": ";
    WriteJsonTable(out, report.filenames);
    out << "\n}\n";
}

}  // namespace vesmar
