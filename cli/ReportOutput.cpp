/*
 * Turns a ReportModel or a day's TimelineView into text, CSV or JSON on an ostream. Every form
 * first makes its keys safe for where they land: TerminalText blanks controls for a terminal,
 * CsvField adds SpreadsheetText and RFC 4180 quoting, and JsonString escapes controls and quotes.
 * Timelines convert each distinct text once into a vector indexed by the spans' program and
 * caption numbers. The by-day writers share a caller-held first flag, so rows from many dates join
 * one JSON array: Start, then DayRows once per date, then End.
 */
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

// One table with the kind name that labels its rows; it holds a reference, which stays valid
// because each braced list of these lives for the whole range-for that loops over it.
struct KindTable {
    std::u16string_view kind;
    const ReportTableData& table;
};

std::string IsoDate(const LocalTime& date) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    // snprintf returns a negative count on failure, so clamping to zero yields an empty string
    // rather than a huge length; a year past 9999 simply prints wider.
    return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

// A CSV field: controls blanked as TerminalText does (a CSV file is often shown on a terminal),
// a formula's first character defused (SpreadsheetText), quoted when it must be.
std::string CsvField(std::u16string_view text) {
    std::string utf8 = ToUtf8(SpreadsheetText(TerminalText(text)));
    // A field with none of comma, quote, CR or LF goes out bare; otherwise each quote is doubled
    // inside surrounding quotes, so a"b becomes "a""b".
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string quoted = "\"";
    for (char c : utf8) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// True for the units TerminalText blanks: C0, DEL, C1 and the bidirectional controls.
bool IsControlUnit(char16_t unit) {
    // These ranges match the units JsonString escapes; surrogates lie outside them, so a surrogate
    // pair is never split by an escape.
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

}  // namespace

// A JSON string of text, exact: controls (C0, DEL, C1, bidirectional) written as \uXXXX escapes,
// so that none reaches a terminal raw.
std::string JsonString(std::u16string_view text) {
    std::string json = "\"";
    // plain marks the start of the run not yet copied; runs of ordinary units go through ToUtf8
    // whole, which keeps each surrogate pair together in one conversion.
    std::size_t plain = 0;
    const auto flush = [&](std::size_t upTo) {
        if (upTo > plain) json += ToUtf8(text.substr(plain, upTo - plain));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit != u'"' && unit != u'\\' && !IsControlUnit(unit)) continue;
        flush(i);
        plain = i + 1;
        if (unit == u'"' || unit == u'\\') {
            json += '\\';
            json += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            json += escape;
        }
    }
    flush(text.size());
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
    // With no rows the array closes at once as "[]", otherwise the closing bracket goes on its own
    // indented line after the last entry.
    out << (first ? "]}" : "\n  ]}");
}

// Characters a terminal shows for UTF-8 text: the bytes that start a code point.
std::size_t ShownWidth(std::string_view utf8) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
    // points: "é" (C3 A9) is width 1.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The day number and second of the day of t's local time at offset.
struct LocalDayTime {
    std::int64_t day;
    int second;
};

LocalDayTime LocalParts(TimeValue t, std::int32_t offset) {
    const std::int64_t local = t + offset;
    // Floor division toward minus infinity, so instants before the epoch land on the previous day:
    // local -1 gives day -1 and second 86399, and local -86400 gives day -1 and second 0.
    const std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    return {days, static_cast<int>(local - days * 86400)};
}

// HH:MM:SS of t's local time at offset, whatever the year's width.
std::string LocalClockTime(TimeValue t, std::int32_t offset) {
    const int second = LocalParts(t, offset).second;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600,
                                second / 60 % 60, second % 60);
    return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

}  // namespace

std::string LocalIsoTime(TimeValue t, std::int32_t offset) {
    const auto [days, secondOfDay] = LocalParts(t, offset);
    const LocalTime date = DateOfDayNumber(days);
    // The sign is written separately from the magnitude, so an offset of -19800 prints as -05:30.
    const std::int32_t magnitude = offset < 0 ? -offset : offset;
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year,
                          date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
                          secondOfDay % 60, offset < 0 ? '-' : '+', magnitude / 3600,
                          magnitude / 60 % 60);
    // Seconds are appended only when the offset has them: 3661 gives +01:01:01, while 3600 stays
    // +01:00.
    if (magnitude % 60 != 0 && n > 0) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ":%02d",
                           magnitude % 60);
    }
    return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

void WriteTextTimeline(std::ostream& out, const TimelineView& timeline) {
    // Each text made safe once, however many spans name it.
    std::vector<std::string> texts;
    texts.reserve(timeline.texts.size());
    for (const std::u16string& text : timeline.texts) texts.push_back(ToUtf8(TerminalText(text)));
    std::size_t width = 0;
    // The program column's width is the widest program over all spans, measured in code points, so
    // every caption starts in the same column.
    for (const StoredSpan& span : timeline.spans)
        width = std::max(width, ShownWidth(texts[span.program]));
    for (std::size_t i = 0; i < timeline.spans.size(); ++i) {
        const StoredSpan& span = timeline.spans[i];
        const std::string& program = texts[span.program];
        // The end uses the offset from endOffsets at the same index, so a span that crosses an
        // offset change shows each end in its own local time.
        std::string line = LocalClockTime(span.start, span.offset) + "-" +
                           LocalClockTime(span.end, timeline.endOffsets[i]) + "  ";
        const std::string_view state = PresenceStateName(span.state);
        line += state;
        // Text index 0 is tested as "no program" and "no caption"; a span with both zero prints
        // only its times and state.
        if (span.program != 0 || span.caption != 0) {
            // The state is padded to six characters so the program column lines up whatever state
            // name precedes it.
            line += std::string(6 - std::min<std::size_t>(state.size(), 6), ' ') + "  ";
            line += program;
            if (span.caption != 0) {
                line += std::string(width - ShownWidth(program), ' ') + "  ";
                line += texts[span.caption];
            }
        }
        out << line << "\n";
    }
}

void WriteCsvTimeline(std::ostream& out, const TimelineView& timeline) {
    std::vector<std::string> texts;
    texts.reserve(timeline.texts.size());
    for (const std::u16string& text : timeline.texts) texts.push_back(CsvField(text));
    out << "start,end,seconds,state,program,caption\r\n";
    for (std::size_t i = 0; i < timeline.spans.size(); ++i) {
        const StoredSpan& span = timeline.spans[i];
        // Each span gives its local start and end with offsets, credited seconds and state, with
        // program and caption taken from the already-quoted texts.
        out << LocalIsoTime(span.start, span.offset) << ','
            << LocalIsoTime(span.end, timeline.endOffsets[i]) << ',' << span.seconds << ','
            << PresenceStateName(span.state) << ',' << texts[span.program] << ','
            << texts[span.caption] << "\r\n";
    }
}

void WriteJsonTimeline(std::ostream& out, const TimelineView& timeline) {
    std::vector<std::string> texts;
    texts.reserve(timeline.texts.size());
    for (const std::u16string& text : timeline.texts) texts.push_back(JsonString(text));
    out << "{\n  \"view\": \"timeline\",\n  \"date\": \"" << IsoDate(timeline.date)
        << "\",\n  \"spans\": [";
    for (std::size_t i = 0; i < timeline.spans.size(); ++i) {
        const StoredSpan& span = timeline.spans[i];
        // startUtc and endUtc give the raw instants beside the local ISO forms, so a script need
        // not parse offsets to order or subtract spans.
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"start\": \""
            << LocalIsoTime(span.start, span.offset) << "\", \"end\": \""
            << LocalIsoTime(span.end, timeline.endOffsets[i]) << "\", \"startUtc\": " << span.start
            << ", \"endUtc\": " << span.end << ", \"seconds\": " << span.seconds
            << ", \"state\": \"" << PresenceStateName(span.state)
            << "\", \"program\": " << texts[span.program]
            << ", \"caption\": " << texts[span.caption] << "}";
    }
    out << (timeline.spans.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void WriteTextReport(std::ostream& out, const ReportModel& report) {
    // Captions come first, then filenames, each headed by its kind and row count; durations are
    // right-aligned to the widest duration text in that table.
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
            // Padding is measured in bytes of the duration text, which works because
            // FormatDuration's output is measured as it is written.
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
            out << ToUtf8(part.kind) << ',' << CsvField(entry.m_strKey) << ',' << entry.m_nSeconds
                << "\r\n";
        }
    }
}

void WriteCsvByDayHeader(std::ostream& out) { out << "date,kind,key,seconds\r\n"; }

void WriteCsvDayRows(std::ostream& out, const ReportModel& day) {
    // A by-day report covers one date, so dates.last names that date.
    const std::string date = IsoDate(day.dates.last);
    for (const KindTable& part :
         {KindTable{kCaptionKind, day.captions}, KindTable{kFilenameKind, day.filenames}}) {
        for (const ReportEntry& entry : part.table.rows) {
            out << date << ',' << ToUtf8(part.kind) << ','
                << CsvField(SpreadsheetText(entry.m_strKey)) << ',' << entry.m_nSeconds << "\r\n";
        }
    }
}

// Opens the object and the rows array; WriteJsonByDayEnd must close it, with the same first flag
// that WriteJsonDayRows left.
void WriteJsonByDayStart(std::ostream& out, std::string_view view, const DateRange& dates) {
    out << "{\n  \"view\": " << JsonString(FromLatin1(view)) << ",\n  \"from\": \""
        << IsoDate(dates.first) << "\",\n  \"to\": \"" << IsoDate(dates.last)
        << "\",\n  \"by\": \"day\",\n  \"rows\": [";
}

void WriteJsonDayRows(std::ostream& out, const ReportModel& day, bool& first) {
    const std::string date = IsoDate(day.dates.last);
    for (const KindTable& part :
         {KindTable{kCaptionKind, day.captions}, KindTable{kFilenameKind, day.filenames}}) {
        for (const ReportEntry& entry : part.table.rows) {
            // Rows from every date join one array, and first decides whether a comma goes before
            // this row across calls.
            out << (first ? "\n    " : ",\n    ") << "{\"date\": \"" << date
                << "\", \"kind\": " << JsonString(part.kind)
                << ", \"key\": " << JsonString(entry.m_strKey)
                << ", \"seconds\": " << entry.m_nSeconds
                << ", \"duration\": " << JsonString(FormatDuration(entry.m_nSeconds)) << "}";
            first = false;
        }
    }
}

// When first is still true no row was written and the array closes empty on the same line.
void WriteJsonByDayEnd(std::ostream& out, bool first) { out << (first ? "]\n}\n" : "\n  ]\n}\n"); }

void WriteJsonReport(std::ostream& out, std::string_view view, const ReportModel& report,
                     const std::vector<std::u16string>& machines) {
    out << "{\n  \"view\": " << JsonString(FromLatin1(view)) << ",\n  \"from\": \""
        << IsoDate(report.dates.first) << "\""
        << ",\n  \"to\": \"" << IsoDate(report.dates.last) << "\""
        << ",\n  \"title\": " << JsonString(report.title);
    // The machines array appears only for a view over several machines; a single-folder report
    // leaves the key out.
    if (!machines.empty()) {
        out << ",\n  \"machines\": [";
        for (std::size_t i = 0; i < machines.size(); ++i)
            out << (i == 0 ? "" : ", ") << JsonString(machines[i]);
        out << "]";
    }
    out << ",\n  \"caption\": ";
    WriteJsonTable(out, report.captions);
    out << ",\n  \"filename\": ";
    WriteJsonTable(out, report.filenames);
    out << "\n}\n";
}

}  // namespace vesmar
