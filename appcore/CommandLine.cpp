/*
 * Reads a desktop program's arguments against its table of options, and builds the usage text from
 * the same table. ParseDesktopArguments walks the arguments once. Each one is matched by name or
 * alias; one the table does not name goes to the program's OtherArguments callback before it is
 * rejected. DesktopUsage prints each entry that has a listed column, with its description aligned
 * at one fixed column.
 */
#include "appcore/CommandLine.h"

#include <algorithm>

namespace vesmar {
namespace {

// Where the descriptions start in the usage's list of options.
constexpr std::size_t kDescriptionColumn = 20;

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::string VersionLine(std::string_view program) {
    return std::string(program) + " " + VESMAR_VERSION;
}

CommandLineError UnexpectedArgument(std::string_view argument) {
    return {"unexpected argument " + Quoted(argument) + " (vesmar takes options only)"};
}

std::variant<DesktopOptions, CommandLineError> ParseDesktopArguments(
    std::span<const std::string_view> arguments, std::span<const CommandOption> table,
    OtherArguments other) {
    DesktopOptions options;
    // i is advanced in the body, because an option consumes itself plus valueCount arguments.
    for (std::size_t i = 0; i < arguments.size();) {
        const std::string_view argument = arguments[i];
        const CommandOption* known = nullptr;
        for (const CommandOption& option : table) {
            if (argument == option.name || (!option.alias.empty() && argument == option.alias)) {
                known = &option;
                break;
            }
        }
        if (known) {
            // A repeated option simply sets the flag again, and its values are replaced by the
            // last occurrence, since assign discards earlier ones.
            options.*(known->flag) = true;
            ++i;
            if (known->valueCount > 0) {
                // i is at most size here, so the subtraction cannot wrap. For example,
                // "--test-rules a" gives size 2 and i 1, and 1 < 2 produces "needs 2 values".
                if (arguments.size() - i < known->valueCount) {
                    return CommandLineError{"option " + Quoted(argument) + " needs " +
                                            std::to_string(known->valueCount) + " values"};
                }
                std::vector<std::string>& values = options.*(known->values);
                values.assign(
                    arguments.begin() + static_cast<std::ptrdiff_t>(i),
                    arguments.begin() + static_cast<std::ptrdiff_t>(i + known->valueCount));
                i += known->valueCount;
            }
            continue;
        }
        if (other) {
            // The callback sees the rest of the arguments, starting at the unmatched one. A count
            // of 0 falls through to the common rejection below.
            const auto taken = other(arguments.subspan(i));
            if (const auto* error = std::get_if<CommandLineError>(&taken)) return *error;
            if (const std::size_t count = std::get<std::size_t>(taken); count > 0) {
                i += count;
                continue;
            }
        }
        if (argument.starts_with("-"))
            return CommandLineError{"unknown option " + Quoted(argument)};
        return UnexpectedArgument(argument);
    }
    return options;
}

std::string DesktopUsage(std::string_view synopsis, std::span<const CommandOption> table,
                         std::string_view notes) {
    std::string text(synopsis);
    text +=
        "\n"
        "Records how long you spend in each window and each program, and shows the totals of\n"
        "today, this week, the last seven days and this month. Only one Vesmar runs per user:\n"
        "starting it again brings the running window to the front.\n"
        "\n";
    for (const CommandOption& option : table) {
        if (option.listed.empty()) continue;
        std::string line = "  " + std::string(option.listed);
        // Pads to column 20 with at least one space. "  --help, -h" (12 characters) grows to 20,
        // while "  --test-rules CAPTION PROGRAM" (30) gets a single space.
        line.resize(std::max(kDescriptionColumn, line.size() + 1), ' ');
        for (const char c : option.description) {
            line += c;
            // After each line break in a description, 20 spaces indent its next line under the
            // first.
            if (c == '\n') line.append(kDescriptionColumn, ' ');
        }
        text += line + "\n";
    }
    text += "\n";
    if (!notes.empty()) {
        text += notes;
        text += "\n";
    }
    text += "Exit status: 0 done, 2 a mistake on the command line.\n";
    return text;
}

}  // namespace vesmar
