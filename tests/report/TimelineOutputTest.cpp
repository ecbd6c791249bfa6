// vesmar-report timeline: local ISO times with their offsets, the offset at a span's end, the
// three formats, and the command on a log folder whose timeline file is whole, torn, missing or
// not a timeline at all.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "cli/ReportCommand.h"
#include "cli/ReportOutput.h"
#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeUserFolders.h"
#include "storage/LogLocation.h"
#include "storage/TimelineFile.h"
#include "tests/report/RecordingFileSystem.h"

namespace vesmar {
namespace {

// Builds a span in field order, with no counted seconds and empty texts unless they are given.
TimelineSpan Span(TimeValue start, TimeValue end, std::int32_t offset, PresenceState state,
                  std::int64_t seconds = 0, std::u16string caption = {},
                  std::u16string program = {}) {
    return TimelineSpan{start, end, offset, state, seconds, std::move(caption), std::move(program)};
}

// The spans as the reader hands them on: written by the encoder and read back.
TimelineContent Stored(const std::vector<TimelineSpan>& spans) {
    CTimelineEncoder encoder;
    std::vector<std::byte> file;
    for (const TimelineSpan& span : spans) encoder.Encode(span, file);
    // Parsing what the encoder wrote gives the spans in the form the command works with, along
    // with the content's texts, which the views take separately.
    return ParseTimeline(file);
}

// The offset is added to the UTC seconds and printed as ±hh:mm, with seconds only when the offset
// has them: −1 plus 1172 is 1171 seconds, 00:19:31, and 1172 seconds are 19 min 32 s. The same
// instant reads one hour later at +01:00 than at +00:00, and five hours earlier at −05:00.
TEST(LocalIsoTime, WritesLocalTimeWithItsOffset) {
    const struct {
        TimeValue t;
        std::int32_t offset;
        const char* text;
    } cases[] = {
        {1797505803, 3600, "2026-12-17T12:10:03+01:00"},
        {1797505803, 0, "2026-12-17T11:10:03+00:00"},
        {1797505803, -5 * 3600, "2026-12-17T06:10:03-05:00"},
        {1797505803, 5 * 3600 + 45 * 60, "2026-12-17T16:55:03+05:45"},
        {1797505803, -(3 * 3600 + 30 * 60), "2026-12-17T07:40:03-03:30"},
        // A zone's old local mean time has seconds (Amsterdam, +00:19:32).
        {-1, 1172, "1970-01-01T00:19:31+00:19:32"},
        // The local date differs from the UTC date on both sides.
        {0, -3600, "1969-12-31T23:00:00-01:00"},
        {1798761599, 14 * 3600, "2027-01-01T13:59:59+14:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalIsoTime(c.t, c.offset), c.text) << c.t;
}

// The first span runs straight into the next, so its end takes the next span's +01:00. The asleep
// span is followed by a gap, so Berlin's clock gives its end +02:00 past the change. The away span
// ends at +02:00 either way. The last span's −04:00 is not Berlin's, so its end keeps that offset
// instead of the clock's.
TEST(TimelineEndOffsets, TakeTheNextSpansOffsetOrTheClocksInTheRecordingZone) {
    ScopedTimeZone zone{"Europe/Berlin"};
    FakeClock clock;
    // 2027-03-28: clocks go from 02:00 +01:00 to 03:00 +02:00 (01:00 UTC).
    const TimeValue change = 1806195600;
    const std::vector<TimelineSpan> spans = {
        Span(change - 7200, change - 600, 3600, PresenceState::kActive, 6600, u"a", u"p"),
        // Asleep across the change, next span after a gap: the clock knows the end's offset.
        Span(change - 600, change + 600, 3600, PresenceState::kAsleep),
        Span(change + 900, change + 960, 7200, PresenceState::kAway, 0, u"a", u"p"),
        // Recorded in New York, read in Berlin: the clock's zone is not the span's; its own stays.
        Span(change + 86400, change + 90000, -4 * 3600, PresenceState::kLocked),
    };
    const TimelineContent stored = Stored(spans);
    EXPECT_EQ(TimelineEndOffsets(stored.spans, clock),
              (std::vector<std::int32_t>{3600, 7200, 7200, -4 * 3600}));

    // Only the asleep span with its own end offset: it runs from 01:50 +01:00 to 03:10 +02:00, an
    // hour and twenty minutes apart on the wall clock but twenty real minutes. The CSV has no date
    // column, so the view's date is left default.
    const std::vector<std::int32_t> ends = TimelineEndOffsets(stored.spans, clock);
    std::ostringstream csv;
    WriteCsvTimeline(csv, TimelineView{{},
                                       std::span(stored.spans).subspan(1, 1),
                                       stored.texts,
                                       std::span(ends).subspan(1, 1)});
    EXPECT_EQ(csv.str(),
              "start,end,seconds,state,program,caption\r\n"
              "2027-03-28T01:50:00+01:00,2027-03-28T03:10:00+02:00,0,asleep,,\r\n");
}

TEST(TimelineFormats, CsvQuotesGuardsAndBlanksControlsJsonEscapesThem) {
    // A lone low surrogate, which UTF-8 cannot hold.
    const std::u16string lone(1, u'\xdc00');
    const std::vector<TimelineSpan> spans = {
        Span(1797505803, 1797505863, 3600, PresenceState::kActive, 57, u"=SUM(A1), \"x\"",
             u"-calc"),
        Span(1797505863, 1797509000, 3600, PresenceState::kAway, 0, u"line\nbreak", u"caf\u00e9"),
        Span(1797509000, 1797509060, 3600, PresenceState::kLocked),
        Span(1797509060, 1797509065, 3600, PresenceState::kActive, 5, u"\u65e5\u672c" + lone,
             u"ed\x1b[2J"),
    };
    // No offset changes during these spans, so every end is at +01:00.
    const std::vector<std::int32_t> ends = {3600, 3600, 3600, 3600};
    LocalTime date;
    date.year = 2026;
    date.month = 12;
    date.day = 17;
    const TimelineContent stored = Stored(spans);
    const TimelineView view{date, stored.spans, stored.texts, ends};

    std::ostringstream csv;
    // CSV has a header and CRLF row ends. A program or caption that starts like a formula gets a
    // quote in front, a field with a comma or a double quote is quoted with its quotes doubled,
    // the line break and ESC become spaces, and the lone surrogate comes out as U+FFFD.
    WriteCsvTimeline(csv, view);
    EXPECT_EQ(csv.str(),
              "start,end,seconds,state,program,caption\r\n"
              "2026-12-17T12:10:03+01:00,2026-12-17T12:11:03+01:00,57,active,'-calc,"
              "\"'=SUM(A1), \"\"x\"\"\"\r\n"
              "2026-12-17T12:11:03+01:00,2026-12-17T13:03:20+01:00,0,away,caf\xC3\xA9,"
              "line break\r\n"
              "2026-12-17T13:03:20+01:00,2026-12-17T13:04:20+01:00,0,locked,,\r\n"
              "2026-12-17T13:04:20+01:00,2026-12-17T13:04:25+01:00,5,active,ed [2J,"
              "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBF\xBD\r\n");

    std::ostringstream text;
    // Text shows only wall times and adds no formula guard. Here each column is padded to its
    // longest entry plus two spaces, counted in characters rather than UTF-8 bytes: "café" takes
    // four places plus four spaces, like the six of "ed [2J" plus two. A row with no program ends
    // after its state.
    WriteTextTimeline(text, view);
    EXPECT_EQ(text.str(),
              "12:10:03-12:11:03  active  -calc   =SUM(A1), \"x\"\n"
              "12:11:03-13:03:20  away    caf\xC3\xA9    line break\n"
              "13:03:20-13:04:20  locked\n"
              "13:04:20-13:04:25  active  ed [2J  \xE6\x97\xA5\xE6\x9C\xAC\xEF\xBF\xBD\n");

    std::ostringstream json;
    // JSON keeps the texts as recorded: ESC is escaped rather than blanked and no quote is put
    // before a formula; each time comes both as local ISO text and as UTC seconds.
    WriteJsonTimeline(json, view);
    const auto parsed = nlohmann::json::parse(json.str());
    EXPECT_EQ(parsed["view"], "timeline");
    EXPECT_EQ(parsed["date"], "2026-12-17");
    ASSERT_EQ(parsed["spans"].size(), spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto& span = parsed["spans"][i];
        EXPECT_EQ(span["start"], LocalIsoTime(spans[i].start, spans[i].offset));
        EXPECT_EQ(span["end"], LocalIsoTime(spans[i].end, ends[i]));
        EXPECT_EQ(span["startUtc"], spans[i].start);
        EXPECT_EQ(span["endUtc"], spans[i].end);
        EXPECT_EQ(span["seconds"], spans[i].seconds);
        EXPECT_EQ(span["state"], PresenceStateName(spans[i].state));
        EXPECT_EQ(span["program"], ToUtf8(spans[i].program));  // exact, controls included
        EXPECT_EQ(span["caption"], ToUtf8(spans[i].caption));  // lone surrogate as U+FFFD
    }
    EXPECT_NE(json.str().find("ed\\u001b[2J"), std::string::npos);
    EXPECT_NE(json.str().find("\"=SUM(A1), \\\"x\\\"\""), std::string::npos);
}

// Every run targets the fixture's day in "/logs", and the recorded day is three back-to-back spans
// at +01:00.
class TimelineCommand : public ::testing::Test {
  protected:
    std::u16string Path() const {
        return CLogLocation(u"/logs/", clock).MakeLogPath(kTimelineKind, clock.Now());
    }

    void Write(const std::vector<TimelineSpan>& spans) {
        CTimelineEncoder encoder;
        std::vector<std::byte>& file = files.files[Path()];
        file.clear();
        for (const TimelineSpan& span : spans) encoder.Encode(span, file);
    }

    int Run(std::vector<std::string_view> arguments) {
        out.str("");
        err.str("");
        arguments.insert(arguments.begin(), {"--log-dir", "/logs", "--date", "2027-03-05"});
        const ReportEnvironment environment{clock, files, folders,
                                            [](const std::u16string& f) { return f == u"/logs/"; }};
        return RunReport(arguments, environment, out, err);
    }

    ScopedTimeZone zone{"Europe/Berlin"};
    FakeClock clock{1804237200};  // 2027-03-05 10:00 in Berlin
    testing::RecordingFileSystem files;
    FakeUserFolders folders;
    std::ostringstream out, err;
    const std::vector<TimelineSpan> day = {
        Span(1804237200, 1804237260, 3600, PresenceState::kActive, 60, u"Inbox", u"mail"),
        Span(1804237260, 1804240380, 3600, PresenceState::kAway, 0, u"Inbox", u"mail"),
        Span(1804240380, 1804240500, 3600, PresenceState::kLocked),
    };
};

TEST_F(TimelineCommand, PrintsTheDaysSpans) {
    Write(day);
    EXPECT_EQ(Run({"timeline"}), kReportOk);
    // Only the day's timeline file is read, nothing else from the folder.
    EXPECT_EQ(files.reads, std::vector<std::u16string>{u"/logs/27_03_05_Timeline.log"});
    EXPECT_EQ(out.str(),
              "10:00:00-10:01:00  active  mail  Inbox\n"
              "10:01:00-10:53:00  away    mail  Inbox\n"
              "10:53:00-10:55:00  locked\n");
    EXPECT_EQ(err.str(), "");

    EXPECT_EQ(Run({"--format=csv", "timeline"}), kReportOk);
    EXPECT_EQ(out.str(),
              "start,end,seconds,state,program,caption\r\n"
              "2027-03-05T10:00:00+01:00,2027-03-05T10:01:00+01:00,60,active,mail,Inbox\r\n"
              "2027-03-05T10:01:00+01:00,2027-03-05T10:53:00+01:00,0,away,mail,Inbox\r\n"
              "2027-03-05T10:53:00+01:00,2027-03-05T10:55:00+01:00,0,locked,,\r\n");

    // The format option is accepted after the command name too.
    EXPECT_EQ(Run({"timeline", "--format", "json"}), kReportOk);
    EXPECT_EQ(nlohmann::json::parse(out.str())["spans"].size(), 3u);

    EXPECT_EQ(Run({"--format", "html", "timeline"}), kReportUsageError);
    EXPECT_NE(err.str().find("the timeline has no html format"), std::string::npos);
}

TEST_F(TimelineCommand, ATornTailStillPrintsWhatWasRead) {
    Write({day[0], day[1]});
    // The size with two spans marks where the third record begins, so left below counts only the
    // bytes of the torn record.
    const std::size_t whole = files.files[Path()].size();
    Write(day);
    std::vector<std::byte>& file = files.files[Path()];
    file.resize(file.size() - 3);  // the locked span's record cut short
    const std::string left = std::to_string(file.size() - whole);
    // Reading stops at the damage: the two whole spans print, the count of leftover bytes goes to
    // the error stream, and the command still succeeds.
    EXPECT_EQ(Run({"--format", "csv", "timeline"}), kReportOk);
    EXPECT_EQ(out.str(),
              "start,end,seconds,state,program,caption\r\n"
              "2027-03-05T10:00:00+01:00,2027-03-05T10:01:00+01:00,60,active,mail,Inbox\r\n"
              "2027-03-05T10:01:00+01:00,2027-03-05T10:53:00+01:00,0,away,mail,Inbox\r\n");
    EXPECT_EQ(err.str(), "vesmar-report: /logs/27_03_05_Timeline.log: the last " + left +
                             " bytes are cut short or damaged; the spans before them are shown\n");
}

TEST_F(TimelineCommand, AMissingFileIsADayWithoutATimeline) {
    // A missing file is not an error: success, a note on the error stream, the CSV header alone,
    // an empty span list in JSON with the requested date, and no text output at all.
    EXPECT_EQ(Run({"--format", "csv", "timeline"}), kReportOk);
    EXPECT_EQ(out.str(), "start,end,seconds,state,program,caption\r\n");
    EXPECT_EQ(err.str(),
              "vesmar-report: no timeline for this date: /logs/27_03_05_Timeline.log does not "
              "exist\n");
    EXPECT_EQ(Run({"--format", "json", "timeline"}), kReportOk);
    EXPECT_EQ(out.str(),
              "{\n  \"view\": \"timeline\",\n  \"date\": \"2027-03-05\",\n  \"spans\": []\n}\n");
    EXPECT_EQ(Run({"timeline"}), kReportOk);
    EXPECT_EQ(out.str(), "");
}

TEST_F(TimelineCommand, ABadHeaderOrAFailedReadIsAnError) {
    const std::string notTimeline = "VesmarXX\x01";
    // These bytes do not form a timeline header, so the command fails as unreadable and prints
    // nothing, not even the CSV header.
    for (char c : notTimeline) files.files[Path()].push_back(static_cast<std::byte>(c));
    EXPECT_EQ(Run({"--format", "csv", "timeline"}), kReportUnreadable);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "vesmar-report: /logs/27_03_05_Timeline.log: Header is not correct\n");

    // The next file operation fails at open with access denied, which also ends as unreadable,
    // with the file's path in the message.
    files.nextFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    EXPECT_EQ(Run({"timeline"}), kReportUnreadable);
    EXPECT_EQ(err.str(),
              "vesmar-report: /logs/27_03_05_Timeline.log: File could not be opened 5\n");
}

}  // namespace
}  // namespace vesmar
