/*
 * Defines vesmar's option table and the hook that lets Qt's options and the web engine's arguments
 * through ParseDesktopArguments. It also adds an engine argument to a full command line and builds
 * the --help text.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>

namespace vesmar {
namespace {

// Qt reads these from the command line itself (QGuiApplication, QApplication, the xcb
// platform). Qt takes them with one dash or two.
constexpr std::array<std::string_view, 18> kQtOptionsWithValue = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "title",
    "name",
    "icon",
    "style",
    "stylesheet",
    "dialogs",
    "qmljsdebugger",
    "visual",
};
// Qt's switches that take no value; written with "=value", they are not treated as Qt's.
constexpr std::array<std::string_view, 6> kQtFlags = {
    "reverse", "nograb", "dograb", "sync", "widgetcount", "testability",
};
constexpr std::string_view kWebEngineArgs = "--webEngineArgs";

// An exact, case-sensitive match.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Wraps an argument in single quotes for error messages.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The one table that both parsing and the usage text read.
constexpr CommandOption kOptions[] = {
    kMinimizedOption,
    {"--verbose", "", "--verbose",
     "print the web engine's and Qt's diagnostics (also VESMAR_VERBOSE=1)",
     &DesktopOptions::verbose},
    {"--diagnose", "", "--diagnose",
     "print the session type, the window-system backend in use and why\n"
     "each other backend was not taken, then exit",
     &DesktopOptions::diagnose},
    kTestRulesOption,
    kHelpOption,
    kVersionOption,
};

// Qt's options with their values, and everything from --webEngineArgs on.
std::variant<std::size_t, CommandLineError> QtArguments(std::span<const std::string_view> rest) {
    // Returns how many arguments at the front of rest belong to Qt, with 0 meaning none. rest must
    // not be empty. For example, "-style=fusion" takes 1, "-style fusion" takes 2, "--reverse"
    // takes 1, and "--reverse=1" takes 0.
    const std::string_view argument = rest.front();
    // The marker and everything after it are taken, so the web engine's arguments are never parsed
    // as vesmar's.
    if (argument == kWebEngineArgs) return rest.size();
    if (!argument.starts_with("-")) return std::size_t{0};
    // A lone "-" names no option at all.
    if (argument.size() == 1) return UnexpectedArgument(argument);
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    const std::size_t equals = name.find('=');
    const bool hasValue = equals != std::string_view::npos;
    if (hasValue) name = name.substr(0, equals);
    if (Contains(kQtOptionsWithValue, name)) {
        if (hasValue) return std::size_t{1};
        // A value option given last, without "=", has nothing to take as its value.
        if (rest.size() == 1) {
            return CommandLineError{"option " + Quoted(argument) + " needs a value"};
        }
        return std::size_t{2};
    }
    if (Contains(kQtFlags, name) && !hasValue) return std::size_t{1};
    return std::size_t{0};
}

}  // namespace

std::variant<DesktopOptions, CommandLineError> ParseVesmarArguments(
    std::span<const std::string_view> arguments) {
    return ParseDesktopArguments(arguments, kOptions, &QtArguments);
}

// Inserts only after the first marker. For example, vesmar --webEngineArgs --x with --y gives
// vesmar --webEngineArgs --y --x. Without a marker, vesmar --verbose becomes vesmar --verbose
// --webEngineArgs --y.
std::vector<std::string> WithWebEngineArgument(std::span<const std::string_view> commandLine,
                                               std::string_view argument) {
    std::vector<std::string> result(commandLine.begin(), commandLine.end());
    const auto marker = std::find(result.begin(), result.end(), kWebEngineArgs);
    if (marker == result.end()) {
        result.emplace_back(kWebEngineArgs);
        result.emplace_back(argument);
    } else {
        result.emplace(marker + 1, argument);
    }
    return result;
}

std::string VesmarUsage() {
    return DesktopUsage(
        "usage: vesmar [--minimized] [--verbose] [Qt options] [--webEngineArgs ARGS...]\n"
        "       vesmar --help | --version | --diagnose\n"
        "       vesmar --test-rules CAPTION PROGRAM\n",
        kOptions,
        "Qt's own options (-platform NAME, -style NAME, -reverse, ...) work as in every Qt\n"
        "program; the web engine's follow --webEngineArgs.\n");
}

}  // namespace vesmar
