#include "cli/ReportArguments.h"

#include <array>
#include <utility>

#include "cli/SafeText.h"
#include "report/CalendarDate.h"

namespace vesmar {
namespace {

constexpr std::array<std::pair<std::string_view, ReportView>, 6> kViews = {{
    {"today", ReportView::kToday},
    {"week", ReportView::kWeek},
    {"7days", ReportView::kSevenDays},
    {"month", ReportView::kMonth},
    {"timeline", ReportView::kTimeline},
    {"status", ReportView::kStatus},
}};

constexpr std::array<std::pair<std::string_view, ReportFormat>, 4> kFormats = {{
    {"text", ReportFormat::kText},
    {"html", ReportFormat::kHtml},
    {"csv", ReportFormat::kCsv},
    {"json", ReportFormat::kJson},
}};

template <typename Value, std::size_t N>
std::optional<Value> Lookup(const std::array<std::pair<std::string_view, Value>, N>& names,
                            std::string_view name) {
    for (const auto& [known, value] : names) {
        if (known == name) return value;
    }
    return std::nullopt;
}

std::optional<int> Digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// YYYY-MM-DD, a real calendar date.
std::optional<LocalTime> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    const auto day = Digits(text.substr(8, 2));
    if (!year || !month || !day || !IsValidDate(*year, *month, *day)) return std::nullopt;
    return DateOfDayNumber(DayNumber(*year, *month, *day));
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::variant<ReportOptions, CommandLineError> ParseReportArguments(
    std::span<const std::string_view> arguments) {
    ReportOptions options;
    bool viewGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--version") {
            options.version = true;
            return options;
        }
        if (!argument.starts_with("-")) {
            if (viewGiven) return CommandLineError{"more than one view: " + Quoted(argument)};
            const auto view = Lookup(kViews, argument);
            if (!view) {
                return CommandLineError{
                    "unknown view " + Quoted(argument) +
                    " (expected today, week, 7days, month, timeline or status)"};
            }
            options.view = *view;
            viewGiven = true;
            continue;
        }

        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name != "--log-dir" && name != "--date" && name != "--format" &&
            name != "--chart-service") {
            return CommandLineError{"unknown option " + Quoted(name)};
        }
        if (!value) {
            if (i + 1 == arguments.size())
                return CommandLineError{"option " + Quoted(name) + " needs a value"};
            value = arguments[++i];
        }

        if (name == "--log-dir") {
            if (value->empty()) return CommandLineError{"option '--log-dir' needs a folder"};
            options.logDir = std::string(*value);
        } else if (name == "--date") {
            options.date = ParseDate(*value);
            if (!options.date) {
                return CommandLineError{"malformed date " + Quoted(*value) +
                                        " (expected YYYY-MM-DD)"};
            }
        } else if (name == "--format") {
            const auto format = Lookup(kFormats, *value);
            if (!format) {
                return CommandLineError{"unknown format " + Quoted(*value) +
                                        " (expected html, text, csv or json)"};
            }
            options.format = *format;
        } else {
            // The URL goes into the page's markup: only a web or Vesmar address is taken.
            if (!IsAcceptedChartService(*value)) {
                return CommandLineError{"unusable chart service " + Quoted(*value) +
                                        " (expected an http, https or vesmar URL)"};
            }
            options.chartService = std::string(*value);
        }
    }
    if (options.view == ReportView::kTimeline && options.format == ReportFormat::kHtml)
        return CommandLineError{"the timeline has no html format (expected text, csv or json)"};
    if (options.view == ReportView::kStatus && options.format != ReportFormat::kText &&
        options.format != ReportFormat::kJson)
        return CommandLineError{"the status has only the text and json formats"};
    if (options.view == ReportView::kStatus && options.date)
        return CommandLineError{"the status is always today's; it takes no '--date'"};
    if (!viewGiven)
        return CommandLineError{"no view given (today, week, 7days, month, timeline or status)"};
    return options;
}

std::string_view ViewName(ReportView view) {
    for (const auto& [name, known] : kViews) {
        if (known == view) return name;
    }
    return {};
}

std::string_view ReportUsage() {
    return "usage: vesmar-report [--log-dir DIR] [--date YYYY-MM-DD] "
           "[--format html|text|csv|json]\n"
           "                     [--chart-service URL] today|week|7days|month|timeline|status\n"
           "\n"
           "Prints the time recorded per window caption and per program for one view, or the\n"
           "spans of one day:\n"
           "  today     the date (default: today)\n"
           "  week      from the Sunday of the date's week to the date\n"
           "  7days     the seven dates before the date and the date itself\n"
           "  month     from the 1st of the date's month to the date\n"
           "  timeline  the date's spans in order, active at a window, away, locked or\n"
           "            asleep: local start and end, state, program, caption (text, csv or\n"
           "            json; csv and json add the seconds credited to the window)\n"
           "  status    one line for a panel: today's total and whether Vesmar is recording,\n"
           "            away, locked, asleep or paused (at most a minute behind), or not\n"
           "            recording; json gives Waybar's {\"text\", \"tooltip\", \"class\"}\n"
           "\n"
           "  --log-dir DIR        the daily log files' folder (default: the program's own)\n"
           "  --date YYYY-MM-DD    the view's last date, local time (default: today)\n"
           "  --format FORMAT      text (default), html (the window's three panes), csv, json\n"
           "  --chart-service URL  the chart image service named in html output (an http,\n"
           "                       https or vesmar URL)\n"
           "  --help, --version    print this text, or the version, and exit\n"
           "\n"
           "Exit status: 0 done, 1 the log folder does not exist, 2 a usage error, 3 the\n"
           "timeline file could not be read or is not a timeline file.\n";
}

}  // namespace vesmar
