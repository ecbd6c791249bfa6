// The Windows program's logic that needs no display: its command line, the Settings dialog's
// choices and write, and the recorder on a message-only window: ticks credited and saved
// into the day's files, the checkpoint, the settings file read at start and on a change, what
// goes wrong in it told to the injected log, and the window's ways out (close, session's end).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/windows/WindowsFileSystem.h"
#include "storage/DailyLogStore.h"
#include "winapp/CSettingsDialog.h"
#include "winapp/CWinRecorder.h"
#include "winapp/WinCommandLine.h"

namespace vesmar {
namespace {

TEST(ParseWinArguments, TakesItsOptionsAndRefusesTheRest) {
    struct Case {
        std::vector<std::string_view> arguments;
        bool ok, minimized, help, version;
    };
    const Case cases[] = {
        {{}, true, false, false, false},
        {{"--minimized"}, true, true, false, false},
        {{"--help"}, true, false, true, false},
        {{"-h"}, true, false, true, false},
        {{"/?"}, true, false, true, false},
        {{"--version", "--minimized"}, true, true, false, true},
        {{"--minimised"}, false, false, false, false},
        {{"notes.txt"}, false, false, false, false},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseWinArguments(c.arguments);
        const auto* options = std::get_if<DesktopOptions>(&parsed);
        ASSERT_EQ(options != nullptr, c.ok) << ::testing::PrintToString(c.arguments);
        if (!options) {
            EXPECT_NE(std::get<CommandLineError>(parsed).message.find(c.arguments[0]),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(options->minimized, c.minimized);
        EXPECT_EQ(options->help, c.help);
        EXPECT_EQ(options->version, c.version);
    }
    const std::vector<std::string_view> testRules = {"--test-rules", "Inbox", "outlook.exe"};
    const auto parsed = ParseWinArguments(testRules);
    ASSERT_TRUE(std::holds_alternative<DesktopOptions>(parsed));
    EXPECT_EQ(std::get<DesktopOptions>(parsed).testRulesWindow,
              (std::vector<std::string>{"Inbox", "outlook.exe"}));
    EXPECT_NE(WinUsage().find("--test-rules CAPTION PROGRAM"), std::string::npos);
}

TEST(SettingsChoice, OffThenMinutes) {
    EXPECT_EQ(CSettingsDialog::ChoiceText(0), L"Off");
    EXPECT_EQ(CSettingsDialog::ChoiceText(1), L"1 min");
    EXPECT_EQ(CSettingsDialog::ChoiceText(60), L"60 min");
}

// Keeps what the recorder logs.
class CapturingLogger : public ILogger {
  public:
    void Log(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// The recorder on real files in a folder of its own, with a fake desktop and clock.
class WinRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::filesystem::path(temp) /
                   (L"vesmar-winapp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(m_folder / L"Documents");
        m_folders.documents = (m_folder / L"Documents").generic_u16string();
        m_settingsPath = (m_folder / L"vesmar.conf").generic_u16string();
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                   nullptr);
        ASSERT_NE(m_window, nullptr);
        m_desktop.windows[7] = {0, 70, u"Notes \u2014 \uD55C\uAE00"};
        m_desktop.foreground = 7;
        m_processes.names[70] = u"notepad.exe";
    }
    void TearDown() override {
        if (m_window) DestroyWindow(m_window);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void WriteSettings(std::string_view text) {
        ASSERT_TRUE(m_files.ReplaceWholeFile(m_settingsPath, std::as_bytes(std::span(text))).ok());
    }

    // The day's files as a new store reads them.
    std::unique_ptr<UsageTablePair> LoadedDay(const CWinRecorder& recorder) {
        CDailyLogFiles files(m_files, m_messages);
        CDailyLogStore store(recorder.location(), files);
        auto tables = std::make_unique<UsageTablePair>();
        store.LoadDay(*tables, m_clock.Now());
        return tables;
    }

    std::filesystem::path m_folder;
    std::u16string m_settingsPath;
    HWND m_window = nullptr;
    FakeClock m_clock{1804240800};  // 2027-03-05 10:00 UTC
    FakeWindowSystem m_desktop;
    FakeProcessInfo m_processes;
    FakeUserFolders m_folders;
    WindowsFileSystem m_files;
    FakeMessageSink m_messages;
    CapturingLogger m_log;
    RecordingServices m_services{m_clock, m_desktop,  m_processes, m_folders,
                                 m_files, m_messages, m_log};
};

TEST_F(WinRecorderTest, TicksAreCreditedAndSavedUnderTheDayAtStop) {
    {
        CWinRecorder recorder(m_services);
        recorder.Start(m_window);
        for (int tick = 0; tick < 4; ++tick) {
            m_clock.Advance(3);
            recorder.OnTimer(CWinRecorder::kTickTimerId);
        }
        recorder.OnTimer(99);  // not the recorder's
        recorder.Stop();
        EXPECT_TRUE(recorder.stopped());
        const auto saved = LoadedDay(recorder);
        EXPECT_EQ(saved->caption.entries().at(u"Notes \u2014 \uD55C\uAE00"), 12);
        EXPECT_EQ(saved->program.entries().at(u"notepad.exe"), 12);
        recorder.OnTimer(CWinRecorder::kTickTimerId);  // after Stop: nothing
        EXPECT_EQ(recorder.dayCycle()->captions().Total(), 12);
    }
    // A restart goes on from the day's files.
    CWinRecorder again(m_services);
    again.Start(m_window);
    m_clock.Advance(3);
    again.OnTimer(CWinRecorder::kTickTimerId);
    again.OnTimer(CWinRecorder::kCheckpointTimerId);
    EXPECT_EQ(LoadedDay(again)->program.entries().at(u"notepad.exe"), 15);
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(WinRecorderTest, SettingsAreReadAtStartAndAgainWhenTheFileChanges) {
    WriteSettings("[recording]\naway_after_minutes = 7\n");
    CWinRecorder recorder(m_services);
    recorder.UseSettingsFile(m_settingsPath);
    recorder.Start(m_window);
    EXPECT_EQ(recorder.dayCycle()->awayAfterMinutes(), 7);

    WriteSettings("[recording]\naway_after_minutes = 0\n# off while I watch films\n");
    m_clock.Advance(3);
    recorder.OnTimer(CWinRecorder::kTickTimerId);
    EXPECT_EQ(recorder.dayCycle()->awayAfterMinutes(), 0);

    // A file gone: the defaults.
    std::filesystem::remove(m_folder / L"vesmar.conf");
    m_clock.Advance(3);
    recorder.OnTimer(CWinRecorder::kTickTimerId);
    EXPECT_EQ(recorder.dayCycle()->awayAfterMinutes(), kDefaultAwayAfterMinutes);
}

TEST_F(WinRecorderTest, AWrongSettingsLineGoesToTheInjectedLog) {
    WriteSettings("[recording]\naway_after_minutes = soon\n");
    CWinRecorder recorder(m_services);
    recorder.UseSettingsFile(m_settingsPath);
    recorder.Start(m_window);
    ASSERT_EQ(m_log.lines.size(), 1u);
    EXPECT_NE(m_log.lines[0].find("away_after_minutes"), std::string::npos) << m_log.lines[0];
    EXPECT_EQ(recorder.dayCycle()->awayAfterMinutes(), kDefaultAwayAfterMinutes);
}

// The window's messages the recorder owns: its timers and every way out.
TEST_F(WinRecorderTest, WaysOutSaveAndTheRestAreNotTheRecorders) {
    CWinRecorder recorder(m_services);
    recorder.Start(m_window);
    LRESULT result = -1;
    EXPECT_FALSE(recorder.OnWindowMessage(m_window, WM_PAINT, 0, result));

    m_clock.Advance(3);
    ASSERT_TRUE(recorder.OnWindowMessage(m_window, WM_TIMER, CWinRecorder::kTickTimerId, result));
    EXPECT_EQ(result, 0);
    // The session asks: saved, and it may end.
    ASSERT_TRUE(recorder.OnWindowMessage(m_window, WM_QUERYENDSESSION, 0, result));
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(LoadedDay(recorder)->program.entries().at(u"notepad.exe"), 3);
    EXPECT_FALSE(recorder.stopped());
    // It does not end after all: recording goes on.
    ASSERT_TRUE(recorder.OnWindowMessage(m_window, WM_ENDSESSION, FALSE, result));
    EXPECT_FALSE(recorder.stopped());
    m_clock.Advance(3);
    recorder.OnWindowMessage(m_window, WM_TIMER, CWinRecorder::kTickTimerId, result);
    // The window closed: stopped, saved, and the window destroyed.
    ASSERT_TRUE(recorder.OnWindowMessage(m_window, WM_CLOSE, 0, result));
    EXPECT_TRUE(recorder.stopped());
    EXPECT_FALSE(IsWindow(m_window));
    m_window = nullptr;
    EXPECT_EQ(LoadedDay(recorder)->program.entries().at(u"notepad.exe"), 6);
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(WinRecorderTest, TheSessionsEndStopsQuietly) {
    CWinRecorder recorder(m_services);
    recorder.Start(m_window);
    m_clock.Advance(3);
    recorder.OnTimer(CWinRecorder::kTickTimerId);
    LRESULT result = -1;
    ASSERT_TRUE(recorder.OnWindowMessage(m_window, WM_ENDSESSION, TRUE, result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(recorder.stopped());
    EXPECT_TRUE(IsWindow(m_window));  // the system ends the process, not the recorder
    EXPECT_EQ(LoadedDay(recorder)->caption.entries().at(u"Notes \u2014 \uD55C\uAE00"), 3);
}

}  // namespace
}  // namespace vesmar
