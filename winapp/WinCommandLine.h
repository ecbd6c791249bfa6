// The command line of vesmar.exe: --minimized (how the Run key starts it), --help and
// --version. Plain C++, read before any window exists.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vesmar {

struct WinOptions {
    bool help = false;
    bool version = false;
    bool minimized = false;
};

// A mistake on the command line, as one line; the exit status after it is 2.
struct WinCommandLineError {
    std::string message;
};

// Reads the arguments after the program name (UTF-8).
std::variant<WinOptions, WinCommandLineError> ParseWinArguments(
    std::span<const std::string> arguments);

// The text of --help.
std::string_view WinUsage();

}  // namespace vesmar
