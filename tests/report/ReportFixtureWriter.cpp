// Writes the same week of daily files and one timeline file, through the storage layer and the
// system's own file system, into <folder>/기록/ (a folder name outside ASCII on purpose):
//   report_fixture_writer FOLDER
// The Windows and the Linux build each write it; their files must be the same bytes, and
// vesmar-report must print the same report of them on both systems (compare-windows-report.sh).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"
#include "storage/TimelineWriter.h"

namespace vesmar {
namespace {

// Captions that test the escaping of every format: quotes, commas, markup, scripts, emoji.
const char16_t* const kCaptions[] = {
    u"한글 문서 - 메모장",     u"Inbox \"quoted\", <b>bold</b> & more",
    u"😀 Emoji 🎉 party",        u"Ελληνικά κείμενα",
    u"Tabs\tand\\backslashes", u"Русский текст",
    u"plain caption",          u"",
    u"日本語のタイトル",       u"line\nbreak",
};
const char16_t* const kPrograms[] = {
    u"notepad.exe",  u"chrome.exe",
    u"WINWORD.EXE",  u"한글.exe",
    u"explorer.exe", u"code.exe",
    u"slack.exe",    u"",
    u"cmd.exe",      u"ApplicationFrameHost.exe",
};

int Write(const std::u16string& folder) {
    ISystemServices& system = ThisSystem();
    IFileSystem& files = system.Files();
    const std::u16string dir = folder + u"/기록/";
    files.CreateFolder(dir);
    FakeClock clock;  // UTC
    const CLogLocation location(dir, clock);
    FakeMessageSink messages;
    CDailyLogFiles logFiles(files, messages);

    // 2027-02-26 (a Friday) to 2027-03-05: the week of 2027-03-05 and the month's change.
    const TimeValue firstNoon = 1803643200;  // 2027-02-26 12:00 UTC
    for (int day = 0; day < 8; ++day) {
        const TimeValue noon = firstNoon + day * TimeValue{86400};
        CUsageTable captions;
        CUsageTable programs;
        for (int i = 0; i < 10; ++i) {
            // Shares that change from day to day, some keys on some days only.
            if ((i + day) % 4 == 3) continue;
            const std::int64_t seconds = 3 * ((i * 37 + day * 11) % 97 + 1) * (10 - i);
            captions.Add(kCaptions[i], seconds);
            programs.Add(kPrograms[(i + day) % 10], seconds + day);
        }
        logFiles.Save(captions, location.MakeLogPath(kCaptionKind, noon));
        logFiles.Save(programs, location.MakeLogPath(kFilenameKind, noon));
    }

    // The last day's timeline: work, away, locked, asleep and work again.
    CTimelineWriter timeline(location, files, clock);
    const TimeValue nine = firstNoon + 7 * TimeValue{86400} - 3 * 3600;
    const TimelinePiece pieces[] = {
        {nine, nine + 1800, PresenceState::kActive, 1800, kCaptions[0], kPrograms[0]},
        {nine + 1800, nine + 2700, PresenceState::kAway, 0, {}, {}},
        {nine + 2700, nine + 3000, PresenceState::kActive, 300, kCaptions[1], kPrograms[1]},
        {nine + 3000, nine + 3600, PresenceState::kLocked, 0, {}, {}},
        {nine + 3600, nine + 7200, PresenceState::kAsleep, 0, {}, {}},
        {nine + 7200, nine + 7230, PresenceState::kActive, 30, kCaptions[2], kPrograms[3]},
    };
    for (const TimelinePiece& piece : pieces) timeline.Add(piece);
    timeline.Flush();

    for (const std::u16string& message : messages.messages)
        std::fprintf(stderr, "%s\n", ToUtf8(message).c_str());
    return messages.messages.empty() && !timeline.lastFailure() ? 0 : 1;
}

}  // namespace
}  // namespace vesmar

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_fixture_writer FOLDER\n");
        return 2;
    }
    return vesmar::Write(vesmar::FromUtf8(argv[1]));
}
