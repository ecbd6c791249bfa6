#include "winapp/WinCommandLine.h"

namespace vesmar {
namespace {

constexpr CommandOption kOptions[] = {
    kMinimizedOption,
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
        "       vesmar --help | --version\n",
        kOptions, "");
}

}  // namespace vesmar
