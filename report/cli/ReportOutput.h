// The report in the forms meant for a terminal and for scripts: readable text, CSV (RFC 4180)
// and JSON (schema: docs/report-json.md). All text is written in UTF-8.
#pragma once

#include <ostream>
#include <string_view>

#include "report/ReportModel.h"

namespace vesmar {

// The title, then each table longest first: duration, two blanks, key; with TerminalText's
// blanks for controls and direction overrides.
void WriteTextReport(std::ostream& out, const ReportModel& report);

// A "kind,key,seconds" header, then the Caption rows and the Filename rows, longest first, each
// record ended by CR LF; a key that would start a formula gets a ' first (SpreadsheetText), and
// fields are quoted when they hold a comma, a quote, CR or LF.
void WriteCsvReport(std::ostream& out, const ReportModel& report);

// view is the command line's name of the view: "today", "week", "7days" or "month".
void WriteJsonReport(std::ostream& out, std::string_view view, const ReportModel& report);

}  // namespace vesmar
