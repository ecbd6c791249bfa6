// vesmar.exe: records how long the user spends in each window and program, and shows the totals.
// A window program: --help and --version write to the console it was started from, if any.
#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "appcore/RulesCheck.h"
#include "appcore/SettingsFile.h"
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "platform/windows/MessageBoxSink.h"
#include "platform/windows/ShellFolders.h"
#include "platform/windows/SingleInstance.h"
#include "platform/windows/Win32WindowSystem.h"
#include "platform/windows/WindowsPresence.h"
#include "winapp/CVesmarWinApp.h"
#include "winapp/CVesmarWnd.h"
#include "winapp/WinCommandLine.h"

namespace {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(vesmar::ToUtf8(std::u16string(argument.begin(), argument.end())));
    }
    LocalFree(wide);
    return arguments;
}

// Writes text to the console of whoever started the program, or to where its output was sent.
void Print(DWORD stream, std::string_view text) {
    HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        handle = GetStdHandle(stream);
    }
    DWORD written = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR) {
        const std::u16string wide = vesmar::FromUtf8(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> texts = Arguments();
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    const auto parsed = vesmar::ParseWinArguments(arguments);
    if (const auto* error = std::get_if<vesmar::CommandLineError>(&parsed)) {
        Print(STD_ERROR_HANDLE,
              "vesmar: " + error->message + "\nTry 'vesmar --help' for the options.\n");
        return vesmar::kCommandLineUsageStatus;
    }
    const vesmar::DesktopOptions& options = std::get<vesmar::DesktopOptions>(parsed);
    if (options.help) {
        Print(STD_OUTPUT_HANDLE, vesmar::WinUsage());
        return 0;
    }
    if (options.version) {
        Print(STD_OUTPUT_HANDLE, vesmar::VersionLine("vesmar") + "\n");
        return 0;
    }
    if (options.testRules) {
        const auto roaming = vesmar::WindowsRoamingDataFolder();
        const vesmar::RulesCheckOutput check = vesmar::CheckRules(
            vesmar::ThisSystem().Files(),
            roaming ? std::optional(vesmar::SettingsPathIn(*roaming)) : std::nullopt,
            options.testRulesWindow[0], options.testRulesWindow[1]);
        Print(STD_ERROR_HANDLE, check.err);
        Print(STD_OUTPUT_HANDLE, check.out);
        return 0;
    }

    // Only one Vesmar per user session: a second start shows the running window and ends. The
    // running one may still be making its window; it is given a moment to.
    const vesmar::SingleInstance single;
    if (!single.IsFirst()) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (vesmar::SingleInstance::AskRunningToShow(vesmar::kMainWindowClassU16)) break;
            Sleep(100);
        }
        return 0;
    }

    vesmar::Win32WindowSystem windows;
    vesmar::MessageBoxSink messages;
    vesmar::WindowsPresence presence;
    vesmar::CVesmarWinApp app(
        instance, vesmar::ThisSystem(),
        {windows, messages, &presence, [&presence](UINT message, WPARAM wParam, LPARAM) {
             if (message == WM_WTSSESSION_CHANGE) presence.OnSessionChange(wParam);
             if (message == WM_POWERBROADCAST) presence.OnPowerBroadcast(wParam);
         }});
    // Storage's boxes belong to the window once it exists.
    app.OnWindowCreated([&messages](HWND window) { messages.SetOwner(window); });
    app.SetStartMinimized(options.minimized);
    if (const auto roaming = vesmar::WindowsRoamingDataFolder()) {
        app.UseSettingsFile(vesmar::SettingsPathIn(*roaming));
    }
    return app.Run();
}
