// Writes today's files as a long, busy day leaves them, for timing `vesmar-report status` whole:
// a Filename file of 5,000 programs and a timeline of 28,800 spans (a change at every tick of
// 24 hours), each bringing a new 120-unit caption, the last span ending now; or SPANS spans as
// long as they fit in 24 hours.
//   status_day_fixture FOLDER [SPANS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/PosixFileSystem.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"
#include "storage/TimelineFile.h"

int main(int argc, char** argv) {
    using namespace vesmar;
    if (argc != 2 && argc != 3) {
        std::fputs("usage: status_day_fixture FOLDER [SPANS]\n", stderr);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    PosixClock clock;
    PosixFileSystem files;
    const CLogLocation location(FromUtf8(std::string(argv[1]) + "/"), clock);
    const TimeValue now = clock.Now();

    CUsageTable programs;
    for (int i = 0; i < 5000; ++i)
        programs.Add(FromUtf8("program-" + std::to_string(i) + ".exe"), 3 * (i % 300 + 1));
    files.ReplaceWholeFile(location.MakeLogPath(kFilenameKind, now), SerializeTable(programs));

    const int kSpans = argc == 3 ? std::max(1, std::atoi(argv[2])) : 28800;
    const TimeValue length = 86400 / kSpans;
    const std::int32_t offset = LocalOffset(now, clock.ToLocal(now).value_or(LocalTime{}));
    CTimelineEncoder encoder;
    std::vector<std::byte> timeline;
    for (int i = 0; i < kSpans; ++i) {
        TimelineSpan span;
        span.end = now - length * (kSpans - 1 - i);
        span.start = span.end - length;
        span.offset = offset;
        span.state = i % 4 == 3 ? PresenceState::kAway : PresenceState::kActive;
        span.seconds = span.state == PresenceState::kActive ? length : 0;
        span.caption = FromUtf8("window " + std::to_string(i) + " - ");
        span.caption.resize(120, u'x');
        span.program = FromUtf8("program-" + std::to_string(i % 5000) + ".exe");
        encoder.Encode(span, timeline);
    }
    files.ReplaceWholeFile(location.MakeLogPath(kTimelineKind, now), timeline);
    std::printf("%zu timeline bytes\n", timeline.size());
    return 0;
}
