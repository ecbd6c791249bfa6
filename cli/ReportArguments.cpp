/*
 * Turns vesmar-report's command line into ReportOptions in one pass over the arguments. A bare
 * word picks the view. Options take their value either after '=' or as the next argument. --help
 * and --version stop parsing at once. After the loop, a chain of checks rejects options that do
 * not go together, and CheckCombination is one link in it. The first problem found is returned as
 * a CommandLineError. ViewName maps a view back through the same table used for parsing, and
 * ReportUsage holds the help text.
 */
#include "cli/ReportArguments.h"

#include <array>
#include <utility>

#include "cli/SafeText.h"
#include "report/CalendarDate.h"

namespace vesmar {
namespace {

// Shared by parsing and ViewName: each view needs exactly one entry here, or it can neither be
// named on the command line nor printed.
constexpr std::array<std::pair<std::string_view, ReportView>, 11> kViews = {{
    {"today", ReportView::kToday},
    {"yesterday", ReportView::kYesterday},
    {"week", ReportView::kWeek},
    {"lastweek", ReportView::kLastWeek},
    {"7days", ReportView::kSevenDays},
    {"month", ReportView::kMonth},
    {"lastmonth", ReportView::kLastMonth},
    {"year", ReportView::kYear},
    {"range", ReportView::kRange},
    {"timeline", ReportView::kTimeline},
    {"status", ReportView::kStatus},
}};

// Written by hand rather than built from kViews, so a new view must be added to both.
constexpr std::string_view kViewList =
    "today, yesterday, week, lastweek, 7days, month, lastmonth, year, range, timeline or status";

// Only these four spellings are accepted, matched exactly and case-sensitively.
constexpr std::array<std::pair<std::string_view, ReportFormat>, 4> kFormats = {{
    {"text", ReportFormat::kText},
    {"html", ReportFormat::kHtml},
    {"csv", ReportFormat::kCsv},
    {"json", ReportFormat::kJson},
}};

// A linear scan of a small table. The first exact match wins, and an unknown name gives nullopt.
template <typename Value, std::size_t N>
std::optional<Value> Lookup(const std::array<std::pair<std::string_view, Value>, N>& names,
                            std::string_view name) {
    for (const auto& [known, value] : names) {
        if (known == name) return value;
    }
    return std::nullopt;
}

// Accepts only ASCII digits, so a sign or a space fails. Empty text yields 0 rather than nullopt,
// but ParseDate only passes fixed 2- or 4-character slices.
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
    // The shape is checked first: exactly ten characters with dashes at 4 and 7. For example,
    // "2024-3-05" fails on length before any digit is read. Whether a day exists in its month is
    // left to IsValidDate.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    const auto day = Digits(text.substr(8, 2));
    if (!year || !month || !day || !IsValidDate(*year, *month, *day)) return std::nullopt;
    // The result is rebuilt from the date's day number instead of being filled in field by field.
    return DateOfDayNumber(DayNumber(*year, *month, *day));
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Writes each field right to left with zero padding to a fixed width. Year 987, month 3, day 5
// gives "0987-03-05". A year above 9999 would keep only its last four digits.
std::string IsoText(const LocalTime& date) {
    char text[16];
    const auto digits = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = static_cast<char>('0' + value % 10);
    };
    digits(0, date.year, 4);
    text[4] = '-';
    digits(5, date.month, 2);
    text[7] = '-';
    digits(8, date.day, 2);
    return std::string(text, 10);
}

// What the options say together, once all are read.
std::optional<CommandLineError> CheckCombination(const ReportOptions& options) {
    // Each check returns at once, so only the first failing rule is reported.
    const bool range = options.view == ReportView::kRange;
    if (range && (!options.from || !options.to))
        return CommandLineError{"the range view needs --from YYYY-MM-DD and --to YYYY-MM-DD"};
    if (!range && (options.from || options.to))
        return CommandLineError{"options '--from' and '--to' go with the range view alone"};
    if (range && options.date)
        return CommandLineError{
            "option '--date' does not go with the range view (use --from and --to)"};
    // Reached only when both dates are present, which the first check guarantees. Equal dates
    // pass, giving a one-day range.
    if (range && DayNumber(*options.to) < DayNumber(*options.from)) {
        return CommandLineError{"the range ends (" + IsoText(*options.to) + ") before it starts (" +
                                IsoText(*options.from) + ")"};
    }
    if (options.byDay && options.view == ReportView::kTimeline)
        return CommandLineError{"the timeline has no '--by day' (it is one date)"};
    // --by day is refused for the text and html formats.
    if (options.byDay && options.format != ReportFormat::kCsv &&
        options.format != ReportFormat::kJson)
        return CommandLineError{"option '--by day' needs --format csv or json"};
    return std::nullopt;
}

}  // namespace

std::variant<ReportOptions, CommandLineError> ParseReportArguments(
    std::span<const std::string_view> arguments) {
    ReportOptions options;
    bool viewGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Returns before the remaining arguments are looked at, so later mistakes go unreported.
        // Earlier mistakes have already returned an error.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--version") {
            options.version = true;
            return options;
        }
        // A flag that takes no value, so it is handled before the value-taking options below.
        if (argument == "--all-machines") {
            options.allMachines = true;
            continue;
        }
        // A lone "-" starts with a dash and so falls through to the option path, where it is an
        // unknown option.
        if (!argument.starts_with("-")) {
            if (viewGiven) return CommandLineError{"more than one view: " + Quoted(argument)};
            const auto view = Lookup(kViews, argument);
            if (!view) {
                return CommandLineError{"unknown view " + Quoted(argument) + " (expected " +
                                        std::string(kViewList) + ")"};
            }
            options.view = *view;
            viewGiven = true;
            continue;
        }

        std::string_view name = argument;
        std::optional<std::string_view> value;
        // Splits at the first '='. "--date=" gives an empty value, not the next argument, and any
        // further '=' stays in the value.
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // The name is checked before a value is taken, so an unknown option fails without
        // consuming the argument after it.
        if (name != "--log-dir" && name != "--date" && name != "--format" &&
            name != "--chart-service" && name != "--machine" && name != "--sync-folder" &&
            name != "--from" && name != "--to" && name != "--by") {
            return CommandLineError{"unknown option " + Quoted(name)};
        }
        if (!value) {
            // Without '=', the next argument is always the value, even if it looks like an option:
            // "--format --help" is an unknown format, not a request for help.
            if (i + 1 == arguments.size())
                return CommandLineError{"option " + Quoted(name) + " needs a value"};
            value = arguments[++i];
        }

        // A repeated option overwrites the earlier value, except --machine, which appends.
        if (name == "--log-dir") {
            if (value->empty()) return CommandLineError{"option '--log-dir' needs a folder"};
            options.logDir = std::string(*value);
        } else if (name == "--machine") {
            // A folder's name, never a path: it is looked up among the sync folder's machines.
            if (value->empty() || value->find_first_of("/\\") != std::string_view::npos ||
                *value == "." || *value == "..") {
                return CommandLineError{"option '--machine' needs a machine's name, not " +
                                        Quoted(*value)};
            }
            // Repeated names are kept, duplicates included. FindMachines later checks that each
            // one exists.
            options.machines.emplace_back(*value);
        } else if (name == "--sync-folder") {
            if (value->empty()) return CommandLineError{"option '--sync-folder' needs a folder"};
            options.syncFolder = std::string(*value);
        } else if (name == "--date" || name == "--from" || name == "--to") {
            // --date, --from and --to share one parser, and the ternary picks which field receives
            // the result.
            const std::optional<LocalTime> date = ParseDate(*value);
            if (!date) {
                return CommandLineError{"malformed date " + Quoted(*value) +
                                        " (expected YYYY-MM-DD)"};
            }
            (name == "--date" ? options.date : name == "--from" ? options.from : options.to) = date;
        } else if (name == "--by") {
            // "day" is the only grouping, and it is matched exactly.
            if (*value != "day")
                return CommandLineError{"unknown grouping " + Quoted(*value) + " (expected day)"};
            options.byDay = true;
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
                // This branch is --chart-service, the one name left after the list checked above.
                return CommandLineError{"unusable chart service " + Quoted(*value) +
                                        " (expected an http, https or vesmar URL)"};
            }
            options.chartService = std::string(*value);
        }
    }
    // These checks run only after every argument has been read, so the order of the options on the
    // line does not matter.
    if (options.view == ReportView::kTimeline && options.format == ReportFormat::kHtml)
        return CommandLineError{"the timeline has no html format (expected text, csv or json)"};
    if (!viewGiven) return CommandLineError{"no view given (" + std::string(kViewList) + ")"};
    // Selecting every machine and selecting by name exclude each other.
    if (options.allMachines && !options.machines.empty())
        return CommandLineError{"'--all-machines' and '--machine' cannot be given together"};
    if ((options.allMachines || !options.machines.empty()) &&
        options.view == ReportView::kTimeline) {
        return CommandLineError{
            "the timeline is one machine's; it takes no '--all-machines' or '--machine'"};
    }
    // A per-day breakdown is built from this machine's files only.
    if ((options.allMachines || !options.machines.empty()) && options.byDay)
        return CommandLineError{
            "'--by day' reads this machine alone; it takes no "
            "'--all-machines' or '--machine'"};
    // CheckCombination runs after the machine checks, so those errors win when several rules are
    // broken.
    if (auto mistake = CheckCombination(options)) return *mistake;
    // The status view's format, date and machine checks come after CheckCombination. For example,
    // "status --by day" with csv fails there on the missing range dates only if it is a range;
    // otherwise it reaches the status check at 648.
    if (options.view == ReportView::kStatus && options.format != ReportFormat::kText &&
        options.format != ReportFormat::kJson)
        return CommandLineError{"the status has only the text and json formats"};
    if (options.view == ReportView::kStatus && options.date)
        return CommandLineError{"the status is always today's; it takes no '--date'"};
    if (options.view == ReportView::kStatus &&
        (options.allMachines || !options.machines.empty() || options.byDay))
        return CommandLineError{
            "the status is this machine's running program; it takes no '--all-machines', "
            "'--machine' or '--by'"};
    return options;
}

// Returns an empty view for a value missing from kViews.
std::string_view ViewName(ReportView view) {
    for (const auto& [name, known] : kViews) {
        if (known == view) return name;
    }
    return {};
}

// A string literal, so the returned view stays valid for the whole program.
std::string_view ReportUsage() {
    return "usage: vesmar-report [--log-dir DIR] [--date YYYY-MM-DD] "
           "[--format html|text|csv|json]\n"
           "                     [--chart-service URL] [--by day] [--all-machines |\n"
           "                     --machine NAME ...] [--sync-folder PATH] VIEW\n"
           "       vesmar-report [options] --from YYYY-MM-DD --to YYYY-MM-DD range\n"
           "\n"
           "Prints the time recorded per window caption and per program for one view, or the\n"
           "spans of one day:\n"
           "  today     the date (default: today)\n"
           "  yesterday the date before it\n"
           "  week      from the Sunday of the date's week to the date\n"
           "  lastweek  the whole week, Sunday to Saturday, before the date's week\n"
           "  7days     the seven dates before the date and the date itself\n"
           "  month     from the 1st of the date's month to the date\n"
           "  lastmonth the whole month before the date's month\n"
           "  year      from 1 January of the date's year to the date\n"
           "  range     from --from to --to, both included\n"
           "  timeline  the date's spans in order, active at a window, away, locked or\n"
           "            asleep: local start and end, state, program, caption (text, csv or\n"
           "            json; csv and json add the seconds credited to the window)\n"
           "  status    one line for a panel: today's total and whether Vesmar is recording,\n"
           "            away, locked, asleep or paused (at most a minute behind), or not\n"
           "            recording; json gives Waybar's {\"text\", \"tooltip\", \"class\"}\n"
           "\n"
           "  --log-dir DIR        the daily log files' folder (default: the program's own)\n"
           "  --date YYYY-MM-DD    the date the view is counted from, local time (default:\n"
           "                       today)\n"
           "  --from, --to DATE    the range view's first and last dates, YYYY-MM-DD\n"
           "  --by day             csv and json: one row per date and key instead of sums\n"
           "  --format FORMAT      text (default), html (the window's three panes), csv, json\n"
           "  --chart-service URL  the chart image service named in html output (an http,\n"
           "                       https or vesmar URL)\n"
           "  --all-machines       add every machine's files in the sync folder to this one's\n"
           "  --machine NAME       only the named machine (repeatable; this machine's name\n"
           "                       reads its own log folder)\n"
           "  --sync-folder PATH   the synced folder (default: [sync] folder in vesmar.conf)\n"
           "  --help, --version    print this text, or the version, and exit\n"
           "\n"
           "Exit status: 0 done, 1 the log folder does not exist, 2 a usage error, 3 the\n"
           "timeline file could not be read or is not a timeline file.\n";
}

}  // namespace vesmar
