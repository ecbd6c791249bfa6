// The report in the forms meant for a terminal and for scripts: readable text, CSV (RFC 4180)
// and JSON (schema: docs/report-json.md). All text is written in UTF-8.
#pragma once

#include <ostream>
#include <string_view>

#include "recording/UsageTable.h"
#include "report/PeriodStats.h"

namespace vesmar {

// What one run of the report shows. The tables must outlive it.
struct ReportData {
    std::string_view view;  // "today", "week", "7days" or "month"
    DateRange dates;        // first == last for today
    const CUsageTable& captions;
    const CUsageTable& filenames;
};

// The title line as the window shows it, without markup.
std::u16string ReportTitle(const ReportData& report);

// The title, then each table longest first: duration, two blanks, key; with TerminalText's
// blanks for controls and direction overrides.
void WriteTextReport(std::ostream& out, const ReportData& report);

// A "kind,key,seconds" header, then the Caption rows and the Filename rows, longest first, each
// record ended by CR LF; a key that would start a formula gets a ' first (SpreadsheetText), and
// fields are quoted when they hold a comma, a quote, CR or LF.
void WriteCsvReport(std::ostream& out, const ReportData& report);

void WriteJsonReport(std::ostream& out, const ReportData& report);

}  // namespace vesmar
