// Writes a made-up month of recording into the user's log folder (Documents\Vesmar\Log): the
// daily files of every date of the current month up to today, through the same storage code that
// vesmar.exe uses. Each key's seconds are whole minutes, so that the few seconds a running
// vesmar.exe adds in its first minute do not change any total the window shows.
// Usage: write-month-fixture.exe
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/MessageSink.h"
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "recording/UsageTable.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

struct Usage {
    std::u16string_view caption;
    std::u16string_view program;
    int minutes;
};

// A day of made-up work, scaled for each date so that the views differ.
constexpr Usage kWork[] = {
    {u"quarterly-report.docx - Word", u"WINWORD.EXE", 95},
    {u"Inbox - ann@example.org - Outlook", u"OUTLOOK.EXE", 48},
    {u"main.cpp - vesmar - Visual Studio Code", u"Code.exe", 72},
    {u"회의록.txt - 메모장", u"notepad.exe", 21},
    {u"Windows PowerShell", u"powershell.exe", 35},
    {u"Budget 2027.xlsx - Excel", u"EXCEL.EXE", 27},
    {u"Release notes - Mozilla Firefox", u"firefox.exe", 40},
    {u"Spotify Premium", u"Spotify.exe", 12},
    {u"Downloads - File Explorer", u"explorer.exe", 6},
    {u"Calculator", u"CalculatorApp.exe", 3},
};

class StderrSink final : public IMessageSink {
  public:
    void ShowMessage(std::u16string_view text) override {
        std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
        failed = true;
    }
    bool failed = false;
};

int WriteMonth() {
    ISystemServices& system = ThisSystem();
    const IClock& clock = system.Clock();
    StderrSink messages;
    CDailyLogFiles files(system.Files(), messages);
    CLogLocation location(ResolveLogDir(system.Folders(), system.Files()), clock);

    const TimeValue now = clock.Now();
    const auto today = clock.ToLocal(now);
    if (!today) {
        std::fprintf(stderr, "the clock gives no local date\n");
        return 1;
    }
    int days = 0;
    for (int daysBack = 0; daysBack < 31; ++daysBack) {
        const TimeValue t = now - TimeValue{daysBack} * 86400;
        const auto date = clock.ToLocal(t);
        if (!date || date->month != today->month) break;
        const int scale = 2 + date->day % 5;
        CUsageTable captions, programs;
        for (const Usage& usage : kWork) {
            const std::int64_t seconds =
                std::int64_t{60} * (usage.minutes * scale / 4 + date->day % 3);
            captions.Add(usage.caption, seconds);
            programs.Add(usage.program, seconds);
        }
        files.Save(captions, location.MakeLogPath(kCaptionKind, t));
        files.Save(programs, location.MakeLogPath(kFilenameKind, t));
        ++days;
    }
    std::printf("%d days written to %s\n", days, ToUtf8(location.dir()).c_str());
    return messages.failed ? 1 : 0;
}

}  // namespace
}  // namespace vesmar

int main() { return vesmar::WriteMonth(); }
