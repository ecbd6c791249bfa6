// One machine of the two-machine test: writes generated days into a log folder as the recorder
// saves them, then runs this machine's part of the sync folder as the program does after a save
// (its folder claimed by name and id, today's files copied, the earlier days copied once):
//   sync_day_writer LOG_DIR SYNC_FOLDER IDENTITY_FILE MACHINE_NAME SEED
// The real clock dates the files: today and the four days before.
#include <cstdio>
#include <string>

#include "appcore/SyncWriter.h"
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "platform/fake/FakeMessageSink.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"

namespace vesmar {
namespace {

int Write(const std::u16string& logDir, const std::u16string& syncFolder,
          const std::u16string& identity, const std::u16string& machine, int seed) {
    ISystemServices& system = ThisSystem();
    IFileSystem& files = system.Files();
    const IClock& clock = system.Clock();
    const CLogLocation location(logDir, clock);
    FakeMessageSink messages;
    CDailyLogFiles logFiles(files, messages);
    const TimeValue now = clock.Now();
    for (int back = 0; back < 5; ++back) {
        const TimeValue t = now - back * TimeValue{86400};
        CUsageTable captions;
        CUsageTable programs;
        for (int i = 0; i < 6; ++i) {
            // Keys both machines share, and keys of one machine alone.
            const std::int64_t seconds = 3 * (seed * 7 + back * 5 + i + 1);
            captions.Add(u"report " + FromUtf8(std::to_string(i)), seconds);
            captions.Add(u"machine " + machine, 3);
            programs.Add(i % 2 ? u"editor" : u"browser", seconds + 3);
        }
        logFiles.Save(captions, location.MakeLogPath(kCaptionKind, t));
        logFiles.Save(programs, location.MakeLogPath(kFilenameKind, t));
    }
    CSyncWriter writer(files, clock, logDir, identity, machine);
    writer.UseFolder(syncFolder);
    const auto message = writer.AfterSave(now);
    writer.WaitForBackfill();
    for (const std::u16string& text : messages.messages)
        std::fprintf(stderr, "sync_day_writer: %s\n", ToUtf8(text).c_str());
    if (message) {
        std::fprintf(stderr, "sync_day_writer: %s\n", ToUtf8(*message).c_str());
        return 1;
    }
    std::printf("%s\n", ToUtf8(writer.machineName()).c_str());
    return messages.messages.empty() ? 0 : 1;
}

}  // namespace
}  // namespace vesmar

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: sync_day_writer LOG_DIR SYNC_FOLDER IDENTITY_FILE MACHINE SEED\n");
        return 2;
    }
    using vesmar::FromUtf8;
    std::u16string logDir = FromUtf8(argv[1]);
    if (logDir.empty() || logDir.back() != u'/') logDir += u'/';
    return vesmar::Write(logDir, FromUtf8(argv[2]), FromUtf8(argv[3]), FromUtf8(argv[4]),
                         std::atoi(argv[5]));
}
