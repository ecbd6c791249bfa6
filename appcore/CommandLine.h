// The command line both desktop programs share, and what every Vesmar program's command line
// has in common: the one error type and exit status after a mistake, the version line, the
// options of vesmar and vesmar.exe in one table each, and their usage text built from that table.
// Plain C++, read before any window or application object exists.
//
// A new option is a member of DesktopOptions, one CommandOption entry in the table of each
// program that has it (the shared ones are below), and the code that acts on the member.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vesmar {

// A mistake on the command line, as one line for standard error.
struct CommandLineError {
    std::string message;
};

// The exit status after a mistake on the command line, in every Vesmar program.
inline constexpr int kCommandLineUsageStatus = 2;

// What --version prints, without the line's end: the program's name and the version.
std::string VersionLine(std::string_view program);

// What the desktop programs' options ask for. Each program reads the ones its table names.
struct DesktopOptions {
    bool help = false;       // print the usage and end
    bool version = false;    // print the version and end
    bool minimized = false;  // start with the window minimised
    bool diagnose = false;   // print how the window system was chosen and end (Qt program)
    bool verbose = false;    // let the web engine's and Qt's diagnostics through (Qt program)
    bool testRules = false;  // print what the rules would record of a window and end
    std::vector<std::string> testRulesWindow{};  // its CAPTION and PROGRAM

    bool operator==(const DesktopOptions&) const = default;
};

// One option of a desktop program's command line: a flag, given whole (never with "=value"),
// followed by as many values as it takes, each the next argument as it is.
struct CommandOption {
    std::string_view name;   // "--help"
    std::string_view alias;  // another spelling ("-h"), or empty
    // The option's column in the usage text ("--help, -h") and its description, whose lines
    // after the first are indented under the first; an empty listed leaves it out of the text.
    std::string_view listed;
    std::string_view description;
    bool DesktopOptions::*flag;
    std::size_t valueCount = 0;
    std::vector<std::string> DesktopOptions::*values = nullptr;  // when valueCount > 0
};

inline constexpr CommandOption kMinimizedOption{"--minimized", "", "--minimized",
                                                "start with the window minimised",
                                                &DesktopOptions::minimized};
inline constexpr CommandOption kTestRulesOption{
    "--test-rules",
    "",
    "--test-rules CAPTION PROGRAM",
    "print what the rules file would let Vesmar record of a window\n"
    "with that title and program, and exit",
    &DesktopOptions::testRules,
    2,
    &DesktopOptions::testRulesWindow};
inline constexpr CommandOption kHelpOption{"--help", "-h", "--help, -h", "print this text and exit",
                                           &DesktopOptions::help};
inline constexpr CommandOption kVersionOption{
    "--version", "", "--version", "print the version and exit", &DesktopOptions::version};

// What a program does with the arguments from one that its table does not name: how many of
// them it takes as its own (Qt's options and their values), or its mistake. 0 leaves the
// argument to the common rule: "unknown option" when it starts with '-', else "unexpected
// argument".
using OtherArguments =
    std::variant<std::size_t, CommandLineError> (*)(std::span<const std::string_view> rest);

// Reads the arguments after the program name against the program's table.
std::variant<DesktopOptions, CommandLineError> ParseDesktopArguments(
    std::span<const std::string_view> arguments, std::span<const CommandOption> table,
    OtherArguments other = nullptr);

// The text of --help: the synopsis (whole lines), what the program does, the table's options in
// its order, the program's notes (whole paragraphs, or empty) and the exit status.
std::string DesktopUsage(std::string_view synopsis, std::span<const CommandOption> table,
                         std::string_view notes);

// The message for an argument that is not an option, in the programs that take options only.
CommandLineError UnexpectedArgument(std::string_view argument);

}  // namespace vesmar
