// The command line of vesmar: its own options, and those it lets through to Qt and to the web
// engine. Plain C++, read before the application object exists, so that --help and --version
// work without a display.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vesmar {

struct VesmarOptions {
    bool help = false;       // print the usage and end
    bool version = false;    // print the version and end
    bool diagnose = false;   // print how the window system was chosen and end
    bool minimized = false;  // start with the window minimised
    bool verbose = false;    // let the web engine's and Qt's diagnostics through
};

// A mistake on the command line, as one line for standard error.
struct CommandLineError {
    std::string message;
};

// The exit status after a mistake on the command line.
inline constexpr int kCommandLineUsageStatus = 2;

// Reads the arguments after the program name. Qt's own options (-platform NAME, -style=NAME,
// --reverse, ...) pass with their values; everything after --webEngineArgs belongs to the web
// engine and passes unread. Anything else that is not one of vesmar's options is a mistake.
std::variant<VesmarOptions, CommandLineError> ParseVesmarArguments(
    std::span<const std::string_view> arguments);

// The whole command line (program name first) with argument given to the web engine: after
// the --webEngineArgs already there, so that the user's own engine options come later and win,
// or at the end with a --webEngineArgs of its own.
std::vector<std::string> WithWebEngineArgument(std::span<const std::string_view> commandLine,
                                               std::string_view argument);

// The text of --help.
std::string_view VesmarUsage();

// The line --version prints: "vesmar " and the version.
std::string VesmarVersionLine();

}  // namespace vesmar
