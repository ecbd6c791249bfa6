// vesmar-report on Windows: the recorded times of one view, printed for a console or a script.
// The arguments come in UTF-16 (wmain), so any text reaches the report as UTF-8, and the output
// is the same bytes as elsewhere.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ReportCommand.h"
#include "platform/ConsoleOutput.h"
#include "platform/MemoryRelease.h"
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"

int wmain(int argc, wchar_t** argv) {
    vesmar::UseByteExactConsoleOutput();
    vesmar::TuneHeapForShortRun();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view wide = argv[i];
        texts.push_back(vesmar::ToUtf8(std::u16string(wide.begin(), wide.end())));
    }
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    vesmar::ISystemServices& system = vesmar::ThisSystem();
    const vesmar::ReportEnvironment environment{system.Clock(),
                                                system.Files(),
                                                system.Folders(),
                                                [](const std::u16string& folder) {
                                                    // Built from UTF-16: a narrow path would be
                                                    // read in the ANSI code page.
                                                    std::error_code error;
                                                    return std::filesystem::is_directory(
                                                        std::filesystem::path(folder), error);
                                                },
                                                system.Folders().SettingsFile(),
                                                system.Folders().MachineIdentityFile()};
    const int status = vesmar::RunReport(arguments, environment, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
