/*
 * Writes a ReportModel to a stream as aligned text, CSV or JSON. Each writer walks the Caption
 * table and then the Filename table, pairing each with its kind label through KindTable. Keys pass
 * through TerminalText, SpreadsheetText or the local CsvField and JsonString escapers, and
 * durations through FormatDuration. All text is converted to UTF-8 before it is written.
 */
#include "report/cli/ReportOutput.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/TextConversion.h"
#include "report/DurationText.h"
#include "report/cli/SafeText.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

// Pairs a table with the label written for it. It holds a reference, so it is used only inside the
// loop that builds it.
struct KindTable {
    std::u16string_view kind;
    const ReportTableData& table;
};

std::string IsoDate(const LocalTime& date) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    // A negative snprintf result yields an empty string rather than a huge length.
    return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

std::string CsvField(std::u16string_view text) {
    std::string utf8 = ToUtf8(text);
    // A field with no comma, quote, CR or LF goes out bare.
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string quoted = "\"";
    for (char c : utf8) {
        // Each quote is doubled inside the quoted field, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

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
    // An empty table closes as "entries": []} on one line. Otherwise the bracket goes on its own
    // line, indented two blanks under the entries.
    out << (first ? "]}" : "\n  ]}");
}

}  // namespace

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
            // width is the longest duration text, and shorter ones are padded on the left. With
            // durations of 4 and 7 characters, the 4-character one gets 3 blanks.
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
    // FromLatin1 widens the view name so that it goes through the same JsonString escaping as the
    // title.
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
