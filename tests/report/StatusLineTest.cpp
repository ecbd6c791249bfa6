// vesmar-report status: the state the timeline's last span tells while it is fresh, today's total
// from the daily file, the text line and the JSON object a Waybar module reads.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "cli/ReportCommand.h"
#include "cli/StatusLine.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeUserFolders.h"
#include "recording/UsageTable.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"
#include "storage/TimelineFile.h"
#include "tests/report/RecordingFileSystem.h"

namespace vesmar {
namespace {

// A fixed now, so the daily file names and the age of the last span are the same on every run.
constexpr TimeValue kNow = 1804237200;  // 2027-03-05 10:00 in Berlin

// Each test gets a Berlin time zone for its lifetime, a fake clock at kNow, an in-memory file
// system and captured output streams; the helpers write the day's files where the command will
// look for them.
class StatusCommand : public ::testing::Test {
  protected:
    std::u16string Path(std::u16string_view kind) const {
        // The path of today's log of the given kind under "/logs/", built from the same clock the
        // command reads.
        return CLogLocation(u"/logs/", clock).MakeLogPath(kind, clock.Now());
    }

    void WriteTimeline(const std::vector<TimelineSpan>& spans) {
        CTimelineEncoder encoder;
        std::vector<std::byte>& file = files.files[Path(kTimelineKind)];
        // Cleared first, so each call replaces the timeline rather than adding to the previous
        // one.
        file.clear();
        for (const TimelineSpan& span : spans) encoder.Encode(span, file);
    }

    void WriteTotals(std::initializer_list<std::pair<std::u16string, std::int64_t>> entries) {
        CUsageTable table;
        for (const auto& [key, seconds] : entries) table.Add(key, seconds);
        files.files[Path(kFilenameKind)] = SerializeTable(table);
    }

    int Run(std::vector<std::string_view> arguments) {
        out.str("");
        err.str("");
        // Every run reads from "/logs", and the environment's folder check is true only for
        // "/logs/".
        arguments.insert(arguments.begin(), {"--log-dir", "/logs"});
        const ReportEnvironment environment{clock, files, folders,
                                            [](const std::u16string& f) { return f == u"/logs/"; }};
        return RunReport(arguments, environment, out, err);
    }

    ScopedTimeZone zone{"Europe/Berlin"};
    FakeClock clock{kNow};
    testing::RecordingFileSystem files;
    FakeUserFolders folders;
    std::ostringstream out, err;
};

TEST_F(StatusCommand, StateOfTheLastSpanWhileItIsFresh) {
    const struct {
        PresenceState state;
        TimeValue endsAgo;  // seconds before now the last span ended
        const char* line;
    } cases[] = {
        {PresenceState::kActive, 3, "5 h 2 min \u00b7 recording\n"},
        {PresenceState::kActive, kStatusFreshSeconds, "5 h 2 min \u00b7 recording\n"},
        {PresenceState::kActive, kStatusFreshSeconds + 1, "5 h 2 min \u00b7 not recording\n"},
        {PresenceState::kAway, 60, "5 h 2 min \u00b7 away\n"},
        {PresenceState::kLocked, 0, "5 h 2 min \u00b7 locked\n"},
        {PresenceState::kAsleep, 30, "5 h 2 min \u00b7 asleep\n"},
        {PresenceState::kPaused, 30, "5 h 2 min \u00b7 paused\n"},
        {PresenceState::kAway, 3600, "5 h 2 min \u00b7 not recording\n"},
    };
    // Worked total: 4 × 3600 + 62 × 60 + 59 = 18179 seconds, shown as "5 h 2 min". It comes from
    // the daily file; the timeline's own seconds play no part in it.
    WriteTotals({{u"firefox", 4 * 3600}, {u"mail", 62 * 60 + 59}});
    for (const auto& c : cases) {
        // Only the last span's state and end vary. Its state is shown while it ended at most
        // kStatusFreshSeconds ago; one second later it reads as not recording, as does an away
        // span an hour old.
        WriteTimeline({{kNow - 7200, kNow - 600, 3600, PresenceState::kActive, 6600, u"a", u"b"},
                       {kNow - 600, kNow - c.endsAgo, 3600, c.state, 0, u"Inbox", u"mail"}});
        EXPECT_EQ(Run({"status"}), kReportOk);
        EXPECT_EQ(out.str(), c.line) << static_cast<int>(c.state) << " " << c.endsAgo;
        EXPECT_EQ(err.str(), "");
    }
}

TEST_F(StatusCommand, NothingRecordedYetIsNoMistake) {
    // No totals file and no timeline: zero minutes, not recording, success, and nothing on the
    // error stream.
    EXPECT_EQ(Run({"status"}), kReportOk);
    EXPECT_EQ(out.str(), "0 min \u00b7 not recording\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(StatusCommand, DamagedTimelineIsToldAndTheLineStillPrinted) {
    WriteTotals({{u"mail", 59}});
    // These two bytes are not a timeline header; the error goes to the error stream while the
    // status line still prints the 59 seconds as 0 min and the command succeeds.
    files.files[Path(kTimelineKind)] = {std::byte{'x'}, std::byte{'y'}};
    EXPECT_EQ(Run({"status"}), kReportOk);
    EXPECT_EQ(out.str(), "0 min \u00b7 not recording\n");
    EXPECT_NE(err.str().find("Header is not correct"), std::string::npos);
}

TEST_F(StatusCommand, JsonIsWaybarsObject) {
    WriteTotals({{u"firefox", 3600 + 120}});
    // 3720 seconds are 1 h 2 min; the span ended 3 seconds ago, so it is fresh and active.
    WriteTimeline({{kNow - 60, kNow - 3, 3600, PresenceState::kActive, 57, u"Inbox",
                    u"<b>fire\u001b[2J&fox</b>"}});
    EXPECT_EQ(Run({"--format", "json", "status"}), kReportOk);
    const std::string text = out.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line, as a panel reads it
    const auto json = nlohmann::json::parse(text);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.size(), 3u);
    EXPECT_EQ(json["text"], "1 h 2 min \u00b7 recording");
    EXPECT_EQ(json["class"], "recording");
    // The program with its controls blanked and its markup escaped: shown, never interpreted.
    EXPECT_EQ(json["tooltip"],
              "Vesmar today: 1 h 2 min\nrecording: &lt;b&gt;fire [2J&amp;fox&lt;/b&gt;");

    // A span that ended 300 seconds ago is past the fresh window here, so the class becomes
    // "stopped" and the tooltip names no program. The "--format=json" spelling is accepted as
    // well.
    WriteTimeline({{kNow - 600, kNow - 300, 3600, PresenceState::kAway, 0, u"Inbox", u"mail"}});
    EXPECT_EQ(Run({"--format=json", "status"}), kReportOk);
    const auto stale = nlohmann::json::parse(out.str());
    EXPECT_EQ(stale["text"], "1 h 2 min \u00b7 not recording");
    EXPECT_EQ(stale["class"], "stopped");
    EXPECT_EQ(stale["tooltip"], "Vesmar today: 1 h 2 min\nnot recording");
}

// Status has no html or csv output and always reports today, so these are usage errors that write
// nothing to standard output.
TEST_F(StatusCommand, RefusesWhatItCannotShow) {
    const struct {
        std::vector<std::string_view> arguments;
        const char* error;
    } cases[] = {
        {{"--format", "html", "status"}, "only the text and json formats"},
        {{"--format", "csv", "status"}, "only the text and json formats"},
        {{"--date", "2027-03-04", "status"}, "takes no '--date'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), kReportUsageError);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

TEST(ShortDuration, HoursAndMinutes) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{0, "0 min"},        {59, "0 min"},        {60, "1 min"},
                 {3600, "1 h 0 min"}, {18179, "5 h 2 min"}, {30 * 3600 + 59, "30 h 0 min"},
                 {-5, "0 min"}};
    // Seconds are cut down to whole minutes, hours never roll into days and a negative total shows
    // as 0 min; 18179 = 5 × 3600 + 2 × 60 + 59 gives "5 h 2 min".
    for (const auto& c : cases) EXPECT_EQ(ShortDuration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace vesmar
