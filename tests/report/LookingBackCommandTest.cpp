// vesmar-report's views of past periods and of any range, checked against sums worked out by
// hand from a fixture around a leap day and a year's end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ReportCommand.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeUserFolders.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"
#include "tests/report/RecordingFileSystem.h"

namespace vesmar {
namespace {

// Fills a recording file system with daily Caption and Filename logs, then runs the report command
// against it with the log folder fixed to "/logs".
class LookingBack : public ::testing::Test {
  protected:
    // One key per kind on each date, its seconds a power of two, so that every sum names the
    // dates it took. 2024-02-29 is a Thursday, 2024-02-25 and 2024-03-03 Sundays, 2024-12-29 a
    // Sunday.
    void SetUp() override {
        // The seconds double from date to date, so a total can only be reached one way, e.g. 124 =
        // 4 + 8 + 16 + 32 + 64 is exactly 2024-02-25 through 2024-03-02.
        const struct {
            int year, month, day;
            std::int64_t seconds;
        } days[] = {{2023, 12, 31, 1},   {2024, 1, 1, 2},  {2024, 2, 25, 4}, {2024, 2, 28, 8},
                    {2024, 2, 29, 16},   {2024, 3, 1, 32}, {2024, 3, 2, 64}, {2024, 3, 3, 128},
                    {2024, 12, 31, 256}, {2025, 1, 1, 512}};
        // The trailing slash matters: the environment's predicate accepts only "/logs/" as the log
        // folder.
        const CLogLocation location{u"/logs/", clock};
        for (const auto& d : days) {
            LocalTime date;
            date.year = d.year;
            date.month = d.month;
            date.day = d.day;
            CUsageTable captions, filenames;
            captions.Add(u"editor", d.seconds);
            filenames.Add(u"code", d.seconds);
            // Both kinds get the same seconds for a date, so each case checks the caption and
            // filename totals against one number.
            files.files[location.MakeLogPath(kCaptionKind, date)] = SerializeTable(captions);
            files.files[location.MakeLogPath(kFilenameKind, date)] = SerializeTable(filenames);
        }
    }

    // Clearing both streams first keeps one call's output from mixing into the next call's checks.
    int Run(std::vector<std::string_view> arguments) {
        out.str("");
        err.str("");
        // The log folder options go before the caller's arguments; the arguments vector is a copy,
        // so the caller's list is left as it was.
        arguments.insert(arguments.begin(), {"--log-dir", "/logs"});
        // The lambda is the test's answer to which folder counts as a log folder.
        const ReportEnvironment environment{
            clock, files, folders,
            [](const std::u16string& folder) { return folder == u"/logs/"; }};
        return RunReport(arguments, environment, out, err);
    }

    // Declared first so the zone is in force before the other members are built; the views work
    // out local dates in this zone.
    ScopedTimeZone zone{"America/New_York"};
    FakeClock clock{1804237200};
    testing::RecordingFileSystem files;
    FakeUserFolders folders;
    std::ostringstream out, err;
};

// Both the Tuesday 2024-03-05 and the Sunday 2024-03-03 give the Sunday-to-Saturday week before
// them; the year runs from 1 January to the given date; a range includes both ends and takes
// either "--from x" or "--from=x", before or after the view name.
TEST_F(LookingBack, EachViewSumsItsOwnDates) {
    const struct {
        std::vector<std::string_view> arguments;
        const char* view;
        const char* from;
        const char* to;
        std::int64_t seconds;
    } cases[] = {
        {{"--date", "2024-03-01", "yesterday"}, "yesterday", "2024-02-29", "2024-02-29", 16},
        {{"--date", "2025-01-01", "yesterday"}, "yesterday", "2024-12-31", "2024-12-31", 256},
        {{"--date", "2024-03-05", "lastweek"},
         "lastweek",
         "2024-02-25",
         "2024-03-02",
         4 + 8 + 16 + 32 + 64},
        {{"--date", "2024-03-03", "lastweek"},
         "lastweek",
         "2024-02-25",
         "2024-03-02",
         4 + 8 + 16 + 32 + 64},
        {{"--date", "2025-01-05", "lastweek"}, "lastweek", "2024-12-29", "2025-01-04", 256 + 512},
        {{"--date", "2024-03-15", "lastmonth"},
         "lastmonth",
         "2024-02-01",
         "2024-02-29",
         4 + 8 + 16},
        {{"--date", "2025-01-20", "lastmonth"}, "lastmonth", "2024-12-01", "2024-12-31", 256},
        {{"--date", "2024-03-01", "year"}, "year", "2024-01-01", "2024-03-01", 2 + 4 + 8 + 16 + 32},
        {{"--date", "2025-01-01", "year"}, "year", "2025-01-01", "2025-01-01", 512},
        {{"--from", "2023-12-31", "--to", "2024-01-01", "range"},
         "range",
         "2023-12-31",
         "2024-01-01",
         1 + 2},
        {{"range", "--from=2024-02-28", "--to=2024-03-01"},
         "range",
         "2024-02-28",
         "2024-03-01",
         8 + 16 + 32},
        {{"--from", "2024-02-29", "--to", "2024-02-29", "range"},
         "range",
         "2024-02-29",
         "2024-02-29",
         16},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> arguments = c.arguments;
        // JSON output lets the totals be read as numbers.
        arguments.push_back("--format=json");
        SCOPED_TRACE(std::string(c.view) + " to " + c.to);
        // ASSERT ends the loop on a failed run, since the output checked below would then be
        // stale.
        ASSERT_EQ(Run(arguments), kReportOk) << err.str();
        const auto json = nlohmann::json::parse(out.str());
        EXPECT_EQ(json["view"], c.view);
        EXPECT_EQ(json["from"], c.from);
        EXPECT_EQ(json["to"], c.to);
        EXPECT_EQ(json["caption"]["totalSeconds"], c.seconds);
        EXPECT_EQ(json["filename"]["totalSeconds"], c.seconds);
    }
}

// The text title writes month and day without padding; 8 + 16 + 32 = 56 seconds are under a
// minute, so the total reads 0 min.
TEST_F(LookingBack, ARangeIsTitledFromItsFirstToItsLastDate) {
    ASSERT_EQ(Run({"--from", "2024-02-28", "--to", "2024-03-01", "range"}), kReportOk);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
              "Logging time from 2024-2-28 to 2024-3-1 is 0 min");
    ASSERT_EQ(Run({"--date", "2024-03-01", "yesterday"}), kReportOk);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "Logging time of 2024-2-29 is 0 min");
}

// From 2024-02-27 to 2024-03-01: the first date has no files and gives no rows; each later date
// gives its Caption row, then its Filename row, with CRLF line ends.
TEST_F(LookingBack, ByDayGivesOneRowPerDateAndKey) {
    ASSERT_EQ(Run({"--from", "2024-02-27", "--to", "2024-03-01", "--format", "csv", "--by", "day",
                   "range"}),
              kReportOk)
        << err.str();
    EXPECT_EQ(out.str(),
              "date,kind,key,seconds\r\n"
              "2024-02-28,Caption,editor,8\r\n2024-02-28,Filename,code,8\r\n"
              "2024-02-29,Caption,editor,16\r\n2024-02-29,Filename,code,16\r\n"
              "2024-03-01,Caption,editor,32\r\n2024-03-01,Filename,code,32\r\n");

    // Only 2024-12-31 and 2025-01-01 fall in that week and have files, so two dates by two kinds
    // give four rows.
    ASSERT_EQ(Run({"--date", "2025-01-05", "--format", "json", "--by=day", "lastweek"}), kReportOk);
    const auto json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["view"], "lastweek");
    EXPECT_EQ(json["from"], "2024-12-29");
    EXPECT_EQ(json["to"], "2025-01-04");
    EXPECT_EQ(json["by"], "day");
    ASSERT_EQ(json["rows"].size(), 4u);
    // 256 seconds is 4 whole minutes, hence "4 min".
    EXPECT_EQ(json["rows"][0],
              nlohmann::json::parse(R"({"date": "2024-12-31", "kind": "Caption", "key": "editor",
                                        "seconds": 256, "duration": "4 min"})"));
    EXPECT_EQ(json["rows"][3]["date"], "2025-01-01");
    EXPECT_EQ(json["rows"][3]["kind"], "Filename");
    EXPECT_EQ(json["rows"][3]["seconds"], 512);

    // The month before 2024-01-10 is December 2023, in which only 2023-12-31 has files.
    ASSERT_EQ(Run({"--date", "2024-01-10", "--format", "json", "--by", "day", "lastmonth"}),
              kReportOk);
    EXPECT_EQ(nlohmann::json::parse(out.str())["rows"].size(), 2u);  // 2023-12-31, two kinds
}

// 2023-02-29 is refused because 2023 is not a leap year, and "2024-3-1" because month and day need
// two digits.
TEST_F(LookingBack, MistakesAreUsageErrors) {
    const struct {
        std::vector<std::string_view> arguments;
        const char* error;
    } cases[] = {
        {{"--from", "2024-03-01", "--to", "2024-02-29", "range"},
         "the range ends (2024-02-29) before it starts (2024-03-01)"},
        {{"--from", "2024-03-01", "range"}, "the range view needs --from"},
        {{"--to", "2024-03-01", "range"}, "the range view needs --from"},
        {{"--from", "2023-02-29", "--to", "2024-03-01", "range"}, "malformed date '2023-02-29'"},
        {{"--from", "2024-3-1", "--to", "2024-03-01", "range"}, "malformed date '2024-3-1'"},
        {{"--from", "2024-03-01", "--to", "2024-03-02", "week"}, "go with the range view alone"},
        {{"--date", "2024-03-01", "--from", "2024-03-01", "--to", "2024-03-02", "range"},
         "'--date' does not go with the range view"},
        {{"--by", "day", "year"}, "'--by day' needs --format csv or json"},
        {{"--by", "day", "--format", "html", "year"}, "'--by day' needs --format csv or json"},
        {{"--by", "week", "--format", "csv", "year"}, "unknown grouping 'week'"},
        {{"--by", "day", "--format", "csv", "timeline"}, "the timeline has no '--by day'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A usage error writes nothing to standard output.
        EXPECT_EQ(Run(c.arguments), kReportUsageError);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        // The first newline being the last character means the message is exactly one line.
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line: " << err.str();
    }
}

}  // namespace
}  // namespace vesmar
