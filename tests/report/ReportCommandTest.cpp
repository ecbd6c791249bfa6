/*
 * Tests the report command end to end. The fixture writes daily log files into a recording
 * in-memory file system through the storage layer's own path and serialisation. It then calls
 * RunReport with a fixed clock, fake user folders and a folder-existence check backed by a set,
 * and checks the exit status, standard output and standard error. The clock is pinned to a Friday
 * in Berlin, so "today", "week" and "7days" resolve to known dates. The tests cover the text, CSV,
 * JSON and HTML formats, the escaping of hostile keys, and LocalNoon across time zones.
 */
#include "cli/ReportCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeUserFolders.h"
#include "report/Period.h"
#include "report/ReportTable.h"
#include "storage/DailyLogFile.h"
#include "storage/LogLocation.h"
#include "tests/report/RecordingFileSystem.h"

namespace vesmar {
namespace {

// Only year, month and day are set; every other field keeps whatever a default-constructed
// LocalTime holds.
LocalTime Date(int year, int month, int day) {
    LocalTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}

// Each test gets fresh state, but within a test every Run sees all files written so far.
// files.reads keeps growing across runs, because Run clears only the two streams.
class ReportCommand : public ::testing::Test {
  protected:
    // With no --log-dir the command derives its folder from this documents folder, giving
    // /home/ann/Documents/Vesmar/Log/ as the default-folder test expects.
    void SetUp() override { folders.documents = u"/home/ann/Documents"; }

    // The file name comes from CLogLocation::MakeLogPath, the same rule the command uses to find
    // files, so a test never spells a log file name. The directory needs its trailing slash to
    // match the keys in existingFolders.
    void Write(std::u16string_view kind, const LocalTime& date,
               std::initializer_list<std::pair<std::u16string, std::int64_t>> entries,
               std::u16string_view dir = u"/logs/") {
        CUsageTable table;
        for (const auto& [key, seconds] : entries) table.Add(key, seconds);
        const CLogLocation location{std::u16string(dir), clock};
        files.files[location.MakeLogPath(kind, date)] = SerializeTable(table);
    }

    // Clearing both streams first means each assertion sees only this call's output. A folder
    // exists only if it is in existingFolders, so emptying that set makes every folder look
    // missing without touching the stored files.
    int Run(std::vector<std::string_view> arguments) {
        out.str("");
        err.str("");
        const ReportEnvironment environment{
            clock, files, folders,
            [this](const std::u16string& folder) { return existingFolders.count(folder) > 0; }};
        return RunReport(arguments, environment, out, err);
    }

    // Members are built in declaration order, so the zone is pinned before the clock is
    // constructed.
    ScopedTimeZone zone{"Europe/Berlin"};
    FakeClock clock{1804237200};  // 2027-03-05 10:00 in Berlin, a Friday
    testing::RecordingFileSystem files;
    FakeUserFolders folders;
    // "--log-dir /logs" and "--log-dir=/logs/" both succeed while only "/logs/" is listed, and the
    // error for "/missing" names "/missing/". So the command appends a trailing slash before
    // asking whether the folder exists.
    std::set<std::u16string> existingFolders{u"/logs/", u"/home/ann/Documents/Vesmar/Log/"};
    std::ostringstream out, err;
};

// Table-driven: each row gives arguments, the expected status and a fragment of the error. For
// example, 2027-02-29 is rejected because 2027 has no 29 February, and 2027-3-5 because its fields
// are not zero-padded.
TEST_F(ReportCommand, ExitStatusAndOneLineErrors) {
    const struct {
        std::vector<std::string_view> arguments;
        int status;
        const char* error;  // expected in standard error; empty for none
    } cases[] = {
        {{"--log-dir", "/logs", "week"}, kReportOk, ""},
        {{"--log-dir=/logs/", "--format=json", "month"}, kReportOk, ""},
        {{}, kReportUsageError, "no view given"},
        {{"--log-dir", "/logs", "decade"}, kReportUsageError, "unknown view 'decade'"},
        {{"week", "month"}, kReportUsageError, "more than one view"},
        {{"--format", "xml", "week"}, kReportUsageError, "unknown format 'xml'"},
        {{"--date", "2027-02-29", "week"}, kReportUsageError, "malformed date '2027-02-29'"},
        {{"--date", "2027-3-5", "week"}, kReportUsageError, "malformed date"},
        {{"--date", "", "week"}, kReportUsageError, "malformed date"},
        {{"--date", "1969-12-31", "today"}, kReportUsageError, "date out of range"},
        {{"--date", "3001-01-01", "today"}, kReportUsageError, "date out of range"},
        {{"--verbose", "week"}, kReportUsageError, "unknown option '--verbose'"},
        {{"week", "--log-dir"}, kReportUsageError, "option '--log-dir' needs a value"},
        {{"--log-dir", "/missing", "week"},
         kReportNoLogFolder,
         "log folder /missing/ does not exist"},
    };
    // Failures are labelled by the last argument, or "(none)" for an empty argument list.
    for (const auto& c : cases) {
        const std::string what = c.arguments.empty() ? "(none)" : std::string(c.arguments.back());
        EXPECT_EQ(Run(c.arguments), c.status) << what;
        // On an error, the first '\n' must sit at the last index, so standard error holds exactly
        // one line ending in a newline, and nothing may reach standard output.
        if (*c.error) {
            EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
            EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line: " << err.str();
            EXPECT_EQ(out.str(), "") << what;
        } else {
            EXPECT_EQ(err.str(), "") << what;
        }
    }
}

// rfind with position 0 matches only at the start, so this checks that the output begins with the
// usage line.
TEST_F(ReportCommand, HelpPrintsTheUsage) {
    EXPECT_EQ(Run({"--help"}), kReportOk);
    EXPECT_EQ(out.str().rfind("usage: vesmar-report [--log-dir DIR]", 0), 0u);
}

// --version wins even when it follows a view. VESMAR_TEST_VERSION is pasted as adjacent string
// literals, so the build must define it as a string literal.
TEST_F(ReportCommand, VersionPrintsTheVersionAlone) {
    EXPECT_EQ(Run({"week", "--version"}), kReportOk);
    EXPECT_EQ(out.str(), "vesmar-report " VESMAR_TEST_VERSION "\n");
    EXPECT_EQ(err.str(), "");
}

// Only today's caption file is written, yet both today's caption and filename paths are read, in
// that order, and the missing filename file does not fail the run. 120 seconds is shown as "2
// min".
TEST_F(ReportCommand, FindsTheProgramsOwnFolderWithoutCreatingIt) {
    Write(kCaptionKind, Date(2027, 3, 5), {{u"editor", 120}}, u"/home/ann/Documents/Vesmar/Log/");
    EXPECT_EQ(Run({"today"}), kReportOk);
    EXPECT_EQ(files.reads, (std::vector<std::u16string>{
                               u"/home/ann/Documents/Vesmar/Log/27_03_05_Caption.log",
                               u"/home/ann/Documents/Vesmar/Log/27_03_05_Filename.log"}));
    EXPECT_NE(out.str().find("Logging time of 2027-3-5 is 2 min"), std::string::npos);

    // With no folder existing, the run fails with the default path in the message, and
    // createdFolders stays empty, so the command never creates the folder it looks for.
    existingFolders.clear();
    EXPECT_EQ(Run({"today"}), kReportNoLogFolder);
    EXPECT_EQ(err.str(),
              "vesmar-report: log folder /home/ann/Documents/Vesmar/Log/ does not exist\n");
    EXPECT_TRUE(files.createdFolders.empty());
}

// HTML output must be exactly the title, caption pane and filename pane, each followed by a
// newline, as produced by the window's own render functions. The expected render reads a copy of
// the files, so files.reads records only the command's reads.
TEST_F(ReportCommand, HtmlIsExactlyThePanesOfTheWindowsViews) {
    Write(kCaptionKind, Date(2027, 2, 26), {{u"editor", 30}});
    Write(kCaptionKind, Date(2027, 3, 5), {{u"editor", 90}, {u"a & b", 3600}});
    Write(kFilenameKind, Date(2027, 3, 5),
          {{u"code.exe", 90}, {u"bad" + std::u16string(1, u'\xd800'), 60}});
    // value() throws if LocalNoon has no result, ending the test before anything is compared.
    const TimeValue noon = LocalNoon(Date(2027, 3, 5), clock).value();

    FakeMessageSink unused;
    testing::RecordingFileSystem viewFiles;
    viewFiles.files = files.files;
    CDailyLogFiles logFiles(viewFiles, unused);
    const CLogLocation location(u"/logs/", clock);
    auto expected = [](const ReportPanes& panes) {
        return ToUtf8(panes.title) + "\n" + ToUtf8(panes.captionHtml) + "\n" +
               ToUtf8(panes.filenameHtml) + "\n";
    };

    ASSERT_EQ(Run({"--log-dir", "/logs", "--date", "2027-03-05", "--format", "html", "7days"}),
              kReportOk);
    EXPECT_EQ(out.str(), expected(RenderPeriodView(Period::kSevenDays, noon, clock, location,
                                                   logFiles, ChartServiceBaseUrl)));
    EXPECT_NE(out.str().find("is 1 hour 2 min</h2>"), std::string::npos);
    // An unpaired high surrogate has no UTF-8 form; it must come out as the bytes EF BF BD.
    EXPECT_NE(out.str().find("bad\xEF\xBF\xBD</td>"), std::string::npos);  // U+FFFD

    // The today view's expected tables are loaded from the files named by noon's date, replacing
    // whatever each table held.
    CUsageTable captions, filenames;
    logFiles.Load(captions, location.MakeLogPath(kCaptionKind, noon), LoadMode::kReplace,
                  OpenFailure::kQuiet);
    logFiles.Load(filenames, location.MakeLogPath(kFilenameKind, noon), LoadMode::kReplace,
                  OpenFailure::kQuiet);
    // Options may follow the view. The chart service is given with a trailing slash but expected
    // without one, so the command drops that slash before rendering.
    ASSERT_EQ(Run({"today", "--format", "html", "--log-dir", "/logs", "--chart-service",
                   "https://charts.example/"}),
              kReportOk);
    EXPECT_EQ(out.str(), expected(RenderTodayView(captions, filenames, clock.Now(), clock,
                                                  u"https://charts.example")));
}

// A two-byte file stands for 5 March's caption log. The storage layer's complaint reaches standard
// error with the "vesmar-report: " prefix, and the week, Sunday 28 February to Friday 5 March,
// still reports 4 March's 60 seconds.
TEST_F(ReportCommand, StorageMessagesGoToStandardErrorAndTheReportGoesOn) {
    Write(kCaptionKind, Date(2027, 3, 4), {{u"editor", 60}});
    files.files[u"/logs/27_03_05_Caption.log"] = {std::byte{'v'}, std::byte{0}};
    EXPECT_EQ(Run({"--log-dir", "/logs", "week"}), kReportOk);
    EXPECT_EQ(err.str(), "vesmar-report: Header is not correct\n");
    EXPECT_NE(out.str().find("from 2027-2-28 to 2027-3-5 is 1 min"), std::string::npos);
}

// Worked example: 90061 s is 86400 + 3600 + 61, shown as "1 day 1 hour 1 min". Adding 60 s gives
// 90121, shown as "1 day 1 hour 2 min". Durations are right-aligned to the widest one, then two
// spaces, then the key with its tab blanked.
TEST_F(ReportCommand, TextListsEachTableLongestFirst) {
    Write(kCaptionKind, Date(2027, 3, 5), {{u"short", 60}, {u"long\ttab", 90061}});
    Write(kFilenameKind, Date(2027, 3, 5), {{u"x.exe", 90121}});
    ASSERT_EQ(Run({"--log-dir", "/logs", "today"}), kReportOk);
    EXPECT_EQ(out.str(),
              "Logging time of 2027-3-5 is 1 day 1 hour 2 min\n"
              "\n"
              "Caption (2)\n"
              "  1 day 1 hour 1 min  long tab\n"
              "               1 min  short\n"
              "\n"
              "Filename (1)\n"
              "  1 day 1 hour 2 min  x.exe\n");
}

// Rows are CRLF-terminated and longest first, captions before filenames. Only fields with a comma
// or a quote are quoted, with inner quotes doubled. A line break is blanked rather than quoted, an
// empty key stays an empty field, and Hangul is written as UTF-8.
TEST_F(ReportCommand, CsvQuotesFieldsAsRfc4180Says) {
    Write(kCaptionKind, Date(2027, 3, 5),
          {{u"plain", 50}, {u"a,b", 40}, {u"say \"hi\"", 30}, {u"two\nlines", 20}, {u"", 10}});
    Write(kFilenameKind, Date(2027, 3, 5), {{u"\uac00.exe", 150}});
    ASSERT_EQ(Run({"--log-dir", "/logs", "--format", "csv", "today"}), kReportOk);
    EXPECT_EQ(out.str(),
              "kind,key,seconds\r\n"
              "Caption,plain,50\r\n"
              "Caption,\"a,b\",40\r\n"
              "Caption,\"say \"\"hi\"\"\",30\r\n"
              "Caption,two lines,20\r\n"  // a line break blanked, as every control
              "Caption,,10\r\n"
              "Filename,\xEA\xB0\x80.exe,150\r\n");
}

// A window title is set by any web page. In CSV a cell that looks like a formula is run by the
// spreadsheet that opens the file; in text a control or direction character reaches the
// terminal. JSON keeps the text exactly as recorded.
TEST_F(ReportCommand, HostileCaptionsAreDefusedWhereTheyWouldAct) {
    // Keys starting with '=', '+' or '@', and the filename starting with '-', get a leading
    // apostrophe, and quoting is applied after it. The C1 CSI U+009B and the right-to-left
    // override U+202E become spaces.
    Write(kCaptionKind, Date(2027, 3, 5),
          {{u"=HYPERLINK(\"http://x\",\"y\")", 60},
           {u"+1+1", 50},
           {u"@SUM(1)", 40},
           {u"\u009b2J\u202egnp.exe", 30}});
    Write(kFilenameKind, Date(2027, 3, 5), {{u"-x.exe", 180}});

    ASSERT_EQ(Run({"--log-dir", "/logs", "--format", "csv", "today"}), kReportOk);
    EXPECT_EQ(out.str(),
              "kind,key,seconds\r\n"
              "Caption,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",60\r\n"
              "Caption,'+1+1,50\r\n"
              "Caption,'@SUM(1),40\r\n"
              "Caption, 2J gnp.exe,30\r\n"  // CSI and override blanked, as in the text
              "Filename,'-x.exe,180\r\n");

    ASSERT_EQ(Run({"--log-dir", "/logs", "today"}), kReportOk);
    // Two blanks after the duration, then the CSI and the override as blanks.
    EXPECT_NE(out.str().find("min   2J gnp.exe\n"), std::string::npos) << out.str();
    // Checks the UTF-8 encodings of U+009B and U+202E: neither may appear anywhere in the text
    // output.
    for (const char* control : {"\xC2\x9B", "\xE2\x80\xAE"}) {
        EXPECT_EQ(out.str().find(control), std::string::npos);
    }

    // Entries are longest first, so [0] is the 60-second formula key and [3] the 30-second key,
    // both kept byte for byte.
    ASSERT_EQ(Run({"--log-dir", "/logs", "--format", "json", "today"}), kReportOk);
    const auto report = nlohmann::json::parse(out.str());
    EXPECT_EQ(report["caption"]["entries"][0]["key"], "=HYPERLINK(\"http://x\",\"y\")");
    EXPECT_EQ(report["caption"]["entries"][3]["key"],
              "\xC2\x9B"
              "2J\xE2\x80\xAEgnp.exe");
    EXPECT_EQ(report["filename"]["entries"][0]["key"], "-x.exe");
}

// The chart service goes into the page's markup: anything but a web or Vesmar address is a
// usage error, and what is taken is escaped for the attribute.
TEST_F(ReportCommand, HostileChartServiceIsRefusedOrEscaped) {
    Write(kCaptionKind, Date(2027, 3, 5), {{u"editor", 60}});
    // The four addresses are refused: one is markup, two use the javascript and data schemes, and
    // one contains a space. Each error quotes the argument verbatim, and nothing is printed to
    // standard output.
    for (const char* url : {"\"><script>alert(1)</script>", "javascript:alert(1)//",
                            "data:text/html,x", "https://a.example/ x"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Run({"--log-dir", "/logs", "--format", "html", "--chart-service", url, "today"}),
                  kReportUsageError);
        EXPECT_EQ(err.str(), "vesmar-report: unusable chart service '" + std::string(url) +
                                 "' (expected an http, https or vesmar URL)\n");
        EXPECT_EQ(out.str(), "");
    }
    // An https address with markup in its query is accepted, but it appears entity-escaped inside
    // the img src, followed by "/chart?", and no raw "<script>" is left anywhere in the output.
    ASSERT_EQ(Run({"--log-dir", "/logs", "--format", "html", "--chart-service",
                   "https://a.example/?q=\"><script>", "week"}),
              kReportOk);
    EXPECT_NE(out.str().find("<img src=\"https://a.example/?q=&quot;&gt;&lt;script&gt;/chart?"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("<script>"), std::string::npos);
}

// The key mixes a quote, a backslash, a tab, a bell, Hangul and a lone low surrogate, and must
// parse back equal to ToUtf8(awkward). The totals work out as 7200 + 60 = 7260 s, shown as "2 hour
// 1 min". from and to are zero-padded ISO dates, while the title uses unpadded ones. An empty
// filename table still carries totalSeconds 0 and an empty entries array.
TEST_F(ReportCommand, JsonParsesAndCarriesEveryEntry) {
    const std::u16string awkward =
        u"quote\" backslash\\ tab\t bell\a \uac00 " + std::u16string(1, u'\xdc00');
    Write(kCaptionKind, Date(2027, 2, 28), {{awkward, 7200}});
    Write(kCaptionKind, Date(2027, 3, 1), {{u"editor", 60}});
    ASSERT_EQ(Run({"--log-dir", "/logs", "--format", "json", "week"}), kReportOk);

    const auto report = nlohmann::json::parse(out.str());
    EXPECT_EQ(report["view"], "week");
    EXPECT_EQ(report["from"], "2027-02-28");
    EXPECT_EQ(report["to"], "2027-03-05");
    EXPECT_EQ(report["title"], "Logging time from 2027-2-28 to 2027-3-5 is 2 hour 1 min");
    EXPECT_EQ(report["caption"]["totalSeconds"], 7260);
    EXPECT_EQ(report["caption"]["total"], "2 hour 1 min");
    ASSERT_EQ(report["caption"]["entries"].size(), 2u);
    EXPECT_EQ(report["caption"]["entries"][0]["key"], ToUtf8(awkward));
    EXPECT_EQ(report["caption"]["entries"][0]["seconds"], 7200);
    EXPECT_EQ(report["caption"]["entries"][0]["duration"], "2 hour 0 min");
    EXPECT_EQ(report["caption"]["entries"][1]["key"], "editor");
    EXPECT_EQ(report["filename"]["totalSeconds"], 0);
    EXPECT_TRUE(report["filename"]["entries"].empty());
}

// For every pinned zone and date, converting the result back to local time must give exactly 12:00
// on that same date.
TEST(LocalNoon, IsTwelveOClockOnTheDateInAnyZone) {
    FakeClock clock;
    for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe",
                             "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        ScopedTimeZone pinned(zone);
        // Ordinary dates and the days of the changes of offset.
        for (const LocalTime& date : {Date(2027, 3, 5), Date(2027, 3, 14), Date(2027, 3, 28),
                                      Date(2027, 10, 31), Date(2027, 11, 7), Date(2027, 4, 4)}) {
            // ASSERT_TRUE ends the whole test at the first zone and date for which LocalNoon gives
            // no value.
            const auto noon = LocalNoon(date, clock);
            ASSERT_TRUE(noon) << zone;
            const LocalTime local = clock.ToLocal(*noon).value();
            EXPECT_EQ(std::make_tuple(local.year, local.month, local.day, local.hour, local.minute),
                      std::make_tuple(date.year, date.month, date.day, 12, 0))
                << zone << " " << date.month << "-" << date.day;
        }
    }
}

}  // namespace
}  // namespace vesmar
