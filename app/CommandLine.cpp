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
constexpr std::array<std::string_view, 6> kQtFlags = {
    "reverse", "nograb", "dograb", "sync", "widgetcount", "testability",
};
constexpr std::string_view kWebEngineArgs = "--webEngineArgs";

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::variant<VesmarOptions, CommandLineError> ParseVesmarArguments(
    std::span<const std::string_view> arguments) {
    VesmarOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == kWebEngineArgs) break;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--diagnose") {
            options.diagnose = true;
        } else if (argument == "--minimized") {
            options.minimized = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument.starts_with("-") && argument.size() > 1) {
            std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
            const std::size_t equals = name.find('=');
            const bool hasValue = equals != std::string_view::npos;
            if (hasValue) name = name.substr(0, equals);
            if (Contains(kQtOptionsWithValue, name)) {
                if (hasValue) continue;
                if (i + 1 == arguments.size()) {
                    return CommandLineError{"option " + Quoted(argument) + " needs a value"};
                }
                ++i;
            } else if (!Contains(kQtFlags, name) || hasValue) {
                return CommandLineError{"unknown option " + Quoted(argument)};
            }
        } else {
            return CommandLineError{"unexpected argument " + Quoted(argument) +
                                    " (vesmar takes options only)"};
        }
    }
    return options;
}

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

std::string_view VesmarUsage() {
    return "usage: vesmar [--minimized] [--verbose] [Qt options] [--webEngineArgs ARGS...]\n"
           "       vesmar --help | --version | --diagnose\n"
           "\n"
           "Records how long you spend in each window and each program, and shows the totals of\n"
           "today, this week, the last seven days and this month. Only one Vesmar runs per user:\n"
           "starting it again brings the running window to the front.\n"
           "\n"
           "  --minimized       start with the window minimised\n"
           "  --verbose         print the web engine's and Qt's diagnostics (also "
           "VESMAR_VERBOSE=1)\n"
           "  --diagnose        print the session type, the window-system backend in use and why\n"
           "                    each other backend was not taken, then exit\n"
           "  --help, -h        print this text and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Qt's own options (-platform NAME, -style NAME, -reverse, ...) work as in every Qt\n"
           "program; the web engine's follow --webEngineArgs.\n"
           "\n"
           "Exit status: 0 done, 2 a mistake on the command line.\n";
}

std::string VesmarVersionLine() { return std::string("vesmar ") + VESMAR_VERSION; }

}  // namespace vesmar
