#include "winapp/WinCommandLine.h"

namespace vesmar {

std::variant<WinOptions, WinCommandLineError> ParseWinArguments(
    std::span<const std::string> arguments) {
    WinOptions options;
    for (const std::string& argument : arguments) {
        if (argument == "--minimized") {
            options.minimized = true;
        } else if (argument == "--help" || argument == "-h" || argument == "/?") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument.starts_with("-")) {
            return WinCommandLineError{"unknown option '" + argument + "'"};
        } else {
            return WinCommandLineError{"unexpected argument '" + argument +
                                       "' (vesmar takes options only)"};
        }
    }
    return options;
}

std::string_view WinUsage() {
    return "usage: vesmar [--minimized]\n"
           "       vesmar --help | --version\n"
           "\n"
           "Records how long you spend in each window and each program, and shows the totals of\n"
           "today, this week, the last seven days and this month. Only one Vesmar runs per user:\n"
           "starting it again brings the running window to the front.\n"
           "\n"
           "  --minimized       start with the window minimised\n"
           "  --help, -h        print this text and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Exit status: 0 done, 2 a mistake on the command line.\n";
}

}  // namespace vesmar
