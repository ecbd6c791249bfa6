// The command line of vesmar: the options it shares with vesmar.exe (appcore/CommandLine.h), its
// own, and those it lets through to Qt and to the web engine. Plain C++, read before the
// application object exists, so that --help and --version work without a display.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "appcore/CommandLine.h"

namespace vesmar {

// Reads the arguments after the program name. Qt's own options (-platform NAME, -style=NAME,
// --reverse, ...) pass with their values; everything after --webEngineArgs belongs to the web
// engine and passes unread. Anything else that is not one of vesmar's options is a mistake.
std::variant<DesktopOptions, CommandLineError> ParseVesmarArguments(
    std::span<const std::string_view> arguments);

// The whole command line (program name first) with argument given to the web engine: after
// the --webEngineArgs already there, so that the user's own engine options come later and win,
// or at the end with a --webEngineArgs of its own.
std::vector<std::string> WithWebEngineArgument(std::span<const std::string_view> commandLine,
                                               std::string_view argument);

// The text of --help.
std::string VesmarUsage();

}  // namespace vesmar
