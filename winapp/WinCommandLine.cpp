/*
 * Parses vesmar.exe's arguments and writes its help text by handing the shared desktop parser and
 * usage writer one table of options, in which "/?" sets help just as --help does.
 */
#include "winapp/WinCommandLine.h"

namespace vesmar {
namespace {

// Both functions read this one table, so parsing and the help text share the same options.
constexpr CommandOption kOptions[] = {
    kMinimizedOption,
    kTestRulesOption,
    kHelpOption,
    {"/?", "", "", "", &DesktopOptions::help},  // the Windows spelling, not listed
    kVersionOption,
};

}  // namespace

std::variant<DesktopOptions, CommandLineError> ParseWinArguments(
    std::span<const std::string_view> arguments) {
    return ParseDesktopArguments(arguments, kOptions);
}

std::string WinUsage() {
    return DesktopUsage(
        "usage: vesmar [--minimized]\n"
        "       vesmar --help | --version\n"
        "       vesmar --test-rules CAPTION PROGRAM\n",
        kOptions, "");
}

}  // namespace vesmar
