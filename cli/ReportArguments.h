// The command line of vesmar-report:
//   vesmar-report [--log-dir DIR] [--date YYYY-MM-DD] [--format html|text|csv|json]
//                 [--chart-service URL] [--by day] [--from YYYY-MM-DD --to YYYY-MM-DD]
//                 [--all-machines | --machine NAME ...] [--sync-folder PATH]
//                 today|yesterday|week|lastweek|7days|month|lastmonth|year|range|timeline|status
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "appcore/CommandLine.h"
#include "platform/Clock.h"

namespace vesmar {

enum class ReportView {
    kToday,
    kYesterday,
    kWeek,
    kLastWeek,
    kSevenDays,
    kMonth,
    kLastMonth,
    kYear,
    kRange,
    kTimeline,
    kStatus
};
enum class ReportFormat { kText, kHtml, kCsv, kJson };

struct ReportOptions {
    ReportView view = ReportView::kToday;
    ReportFormat format = ReportFormat::kText;
    std::optional<std::string> logDir;        // as given; the program's own folder when absent
    std::optional<LocalTime> date;            // year, month and day; today when absent
    std::optional<std::string> chartService;  // an http, https or vesmar URL for the html
    bool allMachines = false;                 // every machine in the sync folder
    std::vector<std::string> machines;        // --machine: these machines' folders only
    std::optional<std::string> syncFolder;    // in place of the settings file's [sync] folder
    std::optional<LocalTime> from;            // the range's first and last dates, both given for
    std::optional<LocalTime> to;              // the range view alone, from <= to
    bool byDay = false;                       // --by day: one row per date and key (csv, json)
    bool help = false;                        // --help: print the usage and nothing else
    bool version = false;                     // --version: print the version and nothing else
};

// Reads the arguments after the program name. Options may come before or after the view, as
// "--name value" or "--name=value"; a repeated option takes its last value.
std::variant<ReportOptions, CommandLineError> ParseReportArguments(
    std::span<const std::string_view> arguments);

// The name the command line uses for a view: "today", "yesterday", "week", "lastweek", "7days",
// "month", "lastmonth", "year", "range", "timeline", "status".
std::string_view ViewName(ReportView view);

// The usage text printed by --help.
std::string_view ReportUsage();

}  // namespace vesmar
