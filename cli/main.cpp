// vesmar-report: the recorded times of one view, printed for a terminal or a script.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "appcore/SettingsFile.h"
#include "cli/ReportCommand.h"
#include "platform/MemoryRelease.h"
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "storage/SyncFolder.h"

int main(int argc, char** argv) {
    vesmar::TuneHeapForShortRun();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::optional<std::u16string> settingsPath =
        vesmar::SettingsPath(configHome ? configHome : "", home ? home : "");
    vesmar::ISystemServices& system = vesmar::ThisSystem();
    const vesmar::ReportEnvironment environment{system.Clock(),
                                                system.Files(),
                                                system.Folders(),
                                                [](const std::u16string& folder) {
                                                    std::error_code error;
                                                    return std::filesystem::is_directory(
                                                        vesmar::ToUtf8(folder), error);
                                                },
                                                settingsPath,
                                                vesmar::MachineIdentityBeside(settingsPath)};
    const int status = vesmar::RunReport(arguments, environment, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
