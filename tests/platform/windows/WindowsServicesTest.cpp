// The Windows services that need no window: the shell's folders, process names, start at login,
// the console's exit requests, the uptime clocks, the single instance and the presence fed by
// the window's messages.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <wtsapi32.h>

#include "platform/SystemServices.h"
#include "platform/windows/ConsoleExitSignals.h"
#include "platform/windows/RunKeyAutostart.h"
#include "platform/windows/ShellFolders.h"
#include "platform/windows/SingleInstance.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsPresence.h"
#include "platform/windows/WindowsProcessInfo.h"
#include "platform/windows/WindowsUptimeClock.h"

namespace vesmar {
namespace {

// A name of this test process's own, so that tests running at once never share a setting.
std::u16string UniqueName(std::u16string_view base) {
    // Process ids print as ASCII digits, so widening each char to char16_t one by one gives the
    // same digits in UTF-16.
    const std::string pid = std::to_string(::GetCurrentProcessId());
    return std::u16string(base) + u"-" + std::u16string(pid.begin(), pid.end());
}

TEST(ShellFoldersTest, FoldersAreAbsoluteWithForwardSlashes) {
    const ShellUserFolders folders;
    // Expected to be absolute, with only forward slashes and no trailing slash; ":/" at positions
    // 1 and 2 means it starts with a drive letter, as in "C:/...".
    const auto documents = folders.DocumentsFolder();
    ASSERT_TRUE(documents.has_value());
    EXPECT_EQ(documents->find(u'\\'), std::u16string::npos);
    EXPECT_NE(documents->back(), u'/');
    EXPECT_EQ(documents->substr(1, 2), u":/");
    // The reinterpret_cast works because wchar_t and char16_t are both 16-bit units on Windows;
    // the attribute call proves the folder exists.
    EXPECT_NE(::GetFileAttributesW(reinterpret_cast<const wchar_t*>(documents->c_str())),
              INVALID_FILE_ATTRIBUTES);

    // The folder of this very program.
    const std::u16string executable = folders.ExecutableFolder();
    ASSERT_FALSE(executable.empty());
    // Unlike the documents folder, the executable folder ends with '/', so a file name is appended
    // directly, as the next line does.
    EXPECT_EQ(executable.back(), u'/');
    const std::u16string self = executable + u"windows_system_test.exe";
    // The test program's own file must sit in that folder, so the folder is the running program's.
    EXPECT_NE(::GetFileAttributesW(reinterpret_cast<const wchar_t*>(self.c_str())),
              INVALID_FILE_ATTRIBUTES);

    // The roaming data folder follows the documents folder's form: no backslashes and no trailing
    // slash.
    const auto roaming = WindowsRoamingDataFolder();
    ASSERT_TRUE(roaming.has_value());
    EXPECT_FALSE(roaming->empty());
    EXPECT_NE(roaming->back(), u'/');
    EXPECT_EQ(roaming->find(u'\\'), std::u16string::npos);
}

TEST(WindowsProcessInfoTest, NamesTheExecutableWithItsExtension) {
    WindowsProcessInfo processes;
    EXPECT_EQ(processes.ExecutableBaseName(::GetCurrentProcessId()), u"windows_system_test.exe");
    EXPECT_EQ(processes.ExecutableBaseName(0), u"");
    // Process ids are multiples of four; this one is never given out.
    EXPECT_EQ(processes.ExecutableBaseName(0xFFFFFFFE), u"");
}

TEST(WindowsProcessInfoTest, BaseNameOfAnImagePath) {
    // The long-path prefix and mixed separators show that both '\\' and '/' end a folder; letter
    // case is kept; a name with no folder comes back whole.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\Windows\\notepad.exe", u"notepad.exe"},
        {u"\\\\?\\C:\\Program Files\\한글\\프로그램.exe", u"프로그램.exe"},
        {u"C:/mixed\\sep/app.EXE", u"app.EXE"},
        {u"bare.exe", u"bare.exe"},
        {u"C:\\" + std::u16string(300, u'n') + u".exe", std::u16string(kMaxBaseNameUnits, u'n')},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ExecutableBaseNameOf(path), name);
}

TEST(RunKeyAutostartTest, TheRunValueIsTheSetting) {
    const std::u16string name = UniqueName(u"VesmarTest");
    RunKeyAutostart autostart(name);
    // Disabling first clears a value left by an earlier run under the same name; disabling again
    // with nothing there still succeeds.
    ASSERT_TRUE(autostart.Disable().ok());
    EXPECT_FALSE(autostart.IsEnabled());
    EXPECT_TRUE(autostart.Disable().ok());  // a value that is not there is fine

    const std::u16string program = u"C:\\Users\\안나\\AppData\\Local\\Programs\\Vesmar\\vesmar.exe";
    ASSERT_TRUE(autostart.Enable(program).ok());
    EXPECT_TRUE(autostart.IsEnabled());
    // The stored value is the program path in double quotes followed by " --minimized".
    EXPECT_EQ(autostart.Value(), u"\"" + program + u"\" --minimized");

    ASSERT_TRUE(autostart.Disable().ok());
    EXPECT_FALSE(autostart.IsEnabled());
    // After Disable the value is absent, not empty.
    EXPECT_EQ(autostart.Value(), std::nullopt);
}

// The Startup apps page keeps the Run value and records the user's choice beside it, first byte
// odd for off; a choice of Vesmar's own takes it back.
TEST(RunKeyAutostartTest, TheUsersOffOnTheStartupPageCounts) {
    const std::u16string name = UniqueName(u"VesmarStartupTest");
    const std::wstring value = ToWide(name);
    const wchar_t* const approved =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    // Writes a 12-byte REG_BINARY under the same value name; the aggregate initializer sets the
    // first byte and zeroes the other eleven.
    const auto record = [&](BYTE first) {
        const BYTE state[12] = {first};
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, approved, value.c_str(), REG_BINARY, state,
                                 sizeof state) == ERROR_SUCCESS;
    };
    RunKeyAutostart autostart(name);
    ASSERT_TRUE(autostart.Enable(u"C:\\vesmar.exe").ok());
    // First byte 0x03 is odd, so the user's choice reads as off and IsEnabled is false although
    // the Run value is still there; 0x02 below turns it back on.
    ASSERT_TRUE(record(0x03));
    EXPECT_FALSE(autostart.IsEnabled());
    ASSERT_TRUE(record(0x02));
    EXPECT_TRUE(autostart.IsEnabled());
    ASSERT_TRUE(record(0x03));
    // Enabling again after an odd record must take the user's off back, so IsEnabled is true once
    // more.
    ASSERT_TRUE(autostart.Enable(u"C:\\vesmar.exe").ok());
    EXPECT_TRUE(autostart.IsEnabled());
    ASSERT_TRUE(record(0x03));
    // Disabling also removes the value beside the Run value: RegGetValueW then finds nothing.
    ASSERT_TRUE(autostart.Disable().ok());
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, approved, value.c_str(), RRF_RT_ANY, nullptr,
                             nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
}

TEST(ConsoleExitSignalsTest, RequestsWaitInTheEventUntilTaken) {
    ConsoleExitSignals signals;
    const auto handle = signals.Install();
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(signals.Install(), handle);  // once per process
    // The handle is kept as an integer and turned back into a HANDLE through intptr_t.
    const auto event = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(*handle));
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(signals.TakePending(), std::nullopt);

    // Break is raised first, yet C is taken first; the event stays signaled while any request
    // waits and is reset only after the last one is taken.
    ASSERT_TRUE(ConsoleExitSignals::Raise(CTRL_BREAK_EVENT));
    ASSERT_TRUE(ConsoleExitSignals::Raise(CTRL_C_EVENT));
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(signals.TakePending(), CTRL_C_EVENT);
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(signals.TakePending(), CTRL_BREAK_EVENT);
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(signals.TakePending(), std::nullopt);
}

TEST(WindowsUptimeClockTest, AnAwakeMachineNeverLooksAsIfItSlept) {
    const WindowsUptimeClock clock;
    const UptimeReading first = clock.Read();
    EXPECT_GT(first.sinceBootMs, 0);
    EXPECT_GT(first.awakeMs, 0);
    ::Sleep(120);
    const UptimeReading second = clock.Read();
    EXPECT_GE(second.awakeMs - first.awakeMs, 100);
    EXPECT_GE(second.sinceBootMs - first.sinceBootMs, 100);
    // Within the clocks' own tick, far below the second that counts as a sleep.
    EXPECT_LT(SleptBetween(first, second), 100);
}

TEST(SingleInstanceTest, OnlyTheFirstIsFirstUntilItEnds) {
    const std::u16string name = UniqueName(u"VesmarTest");
    {
        // The name is claimed while first lives: a second holder of the same name is not first,
        // while a different name is.
        const SingleInstance first(name);
        EXPECT_TRUE(first.IsFirst());
        const SingleInstance second(name);
        EXPECT_FALSE(second.IsFirst());
        EXPECT_TRUE(SingleInstance(UniqueName(u"VesmarOther")).IsFirst());
    }
    // Both holders ended with the block, so the same name is first again.
    EXPECT_TRUE(SingleInstance(name).IsFirst());
    EXPECT_NE(SingleInstance::ShowMessage(), 0u);
    // RegisterWindowMessageW gives the same id for the same string, so equality proves ShowMessage
    // registers "Vesmar.ShowWindow".
    EXPECT_EQ(SingleInstance::ShowMessage(), ::RegisterWindowMessageW(L"Vesmar.ShowWindow"));
}

TEST(WindowsPresenceTest, TheWindowsMessagesSetLockAndSleep) {
    WindowsPresence presence;
    struct Step {
        UINT message;
        WPARAM event;
        bool locked, suspending;
        std::uint64_t suspends;
    };
    // Traced in order: lock, a console connect that keeps the lock, unlock; a suspend told twice
    // counts once; either resume clears suspending; a setting change does nothing; a later suspend
    // raises the count to 2.
    const Step steps[] = {
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, true, false, 0},
        {WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, true, false, 0},  // no change of lock
        {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, false, false, 0},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, false, true, 1},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, false, true, 1},  // told twice, one suspend
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, false, false, 1},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false, false, 1},
        {WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, false, false, 1},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, false, true, 2},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false, false, 2},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        if (step.message == WM_WTSSESSION_CHANGE)
            presence.OnSessionChange(step.event);
        else
            presence.OnPowerBroadcast(step.event);
        const PresenceReading reading = presence.Read();
        EXPECT_EQ(reading.locked, step.locked);
        EXPECT_EQ(reading.suspending, step.suspending);
        EXPECT_EQ(reading.suspendCount, step.suspends);
        // These messages never touch the idle inhibitor, so it stays false through every step.
        EXPECT_FALSE(reading.idleInhibited);
    }
}

// A real input: a Shift key pressed and let go, which types nothing anywhere.
void PressShift() {
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_SHIFT;
    // The second input is the same key with KEYEVENTF_KEYUP, so the pair is a full press and
    // release.
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // SendInput returns how many inputs it injected; an ASSERT in a void helper leaves only the
    // helper, not the test.
    ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
}

TEST(WindowsPresenceTest, IdleTimeIsSinceTheLastInput) {
    // Time passes without input (a test machine has none): the idle time grows with it.
    PressShift();
    ::Sleep(300);
    const auto idle = MillisecondsSinceInput();
    ASSERT_TRUE(idle.has_value());
    // 300 ms of sleep against a floor of 250 leaves 50 ms for the step of the system's input
    // clock.
    EXPECT_GE(*idle, 250) << "the clock's step is a few tens of milliseconds at most";
    // A key: the idle time starts again from it.
    PressShift();
    const auto after = MillisecondsSinceInput();
    ASSERT_TRUE(after.has_value());
    // Just after a key the idle time must be small and below the reading taken before it.
    EXPECT_LT(*after, 100);
    EXPECT_LT(*after, *idle);
}

TEST(WindowsSystemTest, ThisSystemHandsOutTheWindowsServices) {
    // ThisSystem gives the services behind one interface; the process name and documents folder
    // must match the Windows classes tested above.
    ISystemServices& system = ThisSystem();
    EXPECT_EQ(system.Processes().ExecutableBaseName(::GetCurrentProcessId()),
              u"windows_system_test.exe");
    EXPECT_TRUE(system.Folders().DocumentsFolder().has_value());
    const auto folder = system.SingleInstanceFolder();
    ASSERT_TRUE(folder.ok());
    // The single-instance folder ends in "/vesmar" and exists once the call returns.
    EXPECT_TRUE(folder.value().path.ends_with(u"/vesmar"));
    EXPECT_NE(::GetFileAttributesW(reinterpret_cast<const wchar_t*>(folder.value().path.c_str())),
              INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace vesmar
