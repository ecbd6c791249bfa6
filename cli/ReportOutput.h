// The report and the day's timeline in the forms meant for a terminal and for scripts: readable
// text, CSV (RFC 4180) and JSON (schema: docs/report-json.md). All text is written in UTF-8.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "report/ReportModel.h"
#include "report/TimelineModel.h"
#include "storage/TimelineFile.h"

namespace vesmar {

// text as a JSON string, quotes included: UTF-8, with ", \ and the C0 controls escaped.
std::string JsonString(std::u16string_view text);

// The title, then each table longest first: duration, two blanks, key; with TerminalText's
// blanks for controls and direction overrides.
void WriteTextReport(std::ostream& out, const ReportModel& report);

// A "kind,key,seconds" header, then the Caption rows and the Filename rows, longest first, each
// record ended by CR LF; controls blanked as TerminalText does, a key that would start a formula
// gets a ' first (SpreadsheetText), and
// fields are quoted when they hold a comma, a quote, CR or LF.
void WriteCsvReport(std::ostream& out, const ReportModel& report);

// view is the command line's name of the view: "today", "week", "7days" or "month".
// machines, when not empty, names the machines a view over a sync folder covers.
void WriteJsonReport(std::ostream& out, std::string_view view, const ReportModel& report,
                     const std::vector<std::u16string>& machines = {});

// t as local ISO 8601 with its offset: 2026-12-17T12:10:03+01:00; an offset of whole minutes
// as +HH:MM (zero as +00:00), one with seconds as +HH:MM:SS.
std::string LocalIsoTime(TimeValue t, std::int32_t offset);

// --by day: one row per date and key. The CSV's header "date,kind,key,seconds", then each
// date's rows (WriteCsvDayRows: Caption then Filename, longest first, as WriteCsvReport).
void WriteCsvByDayHeader(std::ostream& out);
void WriteCsvDayRows(std::ostream& out, const ReportModel& day);

// The JSON: {"view", "from", "to", "by": "day", "rows": [...]}, each row a date, kind, key,
// seconds and duration. first is true until the first row is written.
void WriteJsonByDayStart(std::ostream& out, std::string_view view, const DateRange& dates);
void WriteJsonDayRows(std::ostream& out, const ReportModel& day, bool& first);
void WriteJsonByDayEnd(std::ostream& out, bool first);

// One line per span: local start and end times (HH:MM:SS), the state, and for a span with a
// window its program and caption, columns aligned; TerminalText's blanks for controls.
void WriteTextTimeline(std::ostream& out, const TimelineView& timeline);

// The header start,end,seconds,state,program,caption, then one record per span ended by CR LF;
// seconds are those credited to the window (0 unless active); program and caption as in
// WriteCsvReport, controls blanked as TerminalText does.
void WriteCsvTimeline(std::ostream& out, const TimelineView& timeline);

// {"view": "timeline", "date": ..., "spans": [...]}, each span with its local and UTC start and
// end, credited seconds, state, program and caption (kept exact; controls as \u escapes).
void WriteJsonTimeline(std::ostream& out, const TimelineView& timeline);

}  // namespace vesmar
