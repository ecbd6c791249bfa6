// vesmar: records how long the user spends in each window and program, and shows the totals.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/CVesmarApp.h"
#include "app/CVesmarSchemeHandler.h"
#include "app/CommandLine.h"
#include "app/Diagnose.h"
#include "app/QuietOutput.h"
#include "app/SoftwareRendering.h"
#include "appcore/RulesCheck.h"
#include "appcore/SettingsFile.h"
#include "platform/SystemServices.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> commandLine(argv, argv + argc);
    // argv[0] is skipped; with argc 0 the offset stays 0, because subspan(1) on an empty span
    // would go past its end.
    const auto parsed =
        vesmar::ParseVesmarArguments(std::span(commandLine).subspan(commandLine.empty() ? 0 : 1));
    // A parse error prints its one-line message and ends with status 2, before any Qt object
    // exists.
    if (const auto* error = std::get_if<vesmar::CommandLineError>(&parsed)) {
        std::fprintf(stderr, "vesmar: %s\nTry 'vesmar --help' for the options.\n",
                     error->message.c_str());
        return vesmar::kCommandLineUsageStatus;
    }
    const vesmar::DesktopOptions& options = std::get<vesmar::DesktopOptions>(parsed);
    if (options.help) {
        std::fputs(vesmar::VesmarUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(vesmar::VersionLine("vesmar").c_str());
        return 0;
    }
    if (options.diagnose) return vesmar::RunDiagnose(vesmar::StderrLogger());
    if (options.testRules) {
        // Unset variables become empty strings, so SettingsPath never receives a null pointer.
        const char* configHome = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        const vesmar::RulesCheckOutput check =
            vesmar::CheckRules(vesmar::ThisSystem().Files(),
                               vesmar::SettingsPath(configHome ? configHome : "", home ? home : ""),
                               options.testRulesWindow[0], options.testRulesWindow[1]);
        std::fputs(check.err.c_str(), stderr);
        std::fputs(check.out.c_str(), stdout);
        return 0;
    }

    // The application object keeps argc and argv for its whole life.
    std::vector<std::string> arguments(commandLine.begin(), commandLine.end());
    // Both steps come before the application object: the web engine reads its options from the
    // command line or the environment when it starts, and Qt may already log while it is being
    // built.
    if (!vesmar::VerboseRequested(options.verbose)) {
        vesmar::QuietWebEngineLogging(arguments);
        vesmar::InstallQuietMessageHandler();
    }
    // appArgv points into the strings of arguments. arguments is declared before app, so it
    // outlives the application object that keeps these pointers. The nullptr after the counted
    // entries keeps the C rule that argv[argc] is null.
    std::vector<char*> appArgv;
    for (std::string& argument : arguments) appArgv.push_back(argument.data());
    int appArgc = static_cast<int>(appArgv.size());
    appArgv.push_back(nullptr);

    // Order matters here: the scheme and the rendering choice must be in place before the
    // application object is built. ForgetRenderingVariables runs once the variables have been
    // read, so child processes do not inherit them.
    vesmar::RegisterVesmarScheme();
    vesmar::ChooseSoftwareRendering();
    vesmar::CVesmarApp app(appArgc, appArgv.data());
    vesmar::ForgetRenderingVariables();
    app.SetStartMinimized(options.minimized);
    // The result of InitInstance becomes the process's exit status.
    return app.InitInstance();
}
