// The command line of vesmar.exe: --minimized (how the Run key starts it), --help (also /?) and
// --version, the options it shares with the Qt program (appcore/CommandLine.h). Plain C++, read
// before any window exists.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "appcore/CommandLine.h"

namespace vesmar {

// Reads the arguments after the program name (UTF-8).
std::variant<DesktopOptions, CommandLineError> ParseWinArguments(
    std::span<const std::string_view> arguments);

// The text of --help.
std::string WinUsage();

}  // namespace vesmar
