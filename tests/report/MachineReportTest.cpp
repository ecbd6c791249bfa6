// Views over several machines: a live table added to another machine's files, and
// vesmar-report --all-machines / --machine over a synced folder.
#include "report/MachineReport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "cli/ReportCommand.h"
#include "platform/TextConversion.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeUserFolders.h"
#include "storage/SyncFolder.h"

namespace vesmar {
namespace {

// This machine's own log folder; MachinesCommandTest's predicate accepts only this folder as a log
// folder.
const std::u16string kLogDir = u"/home/ann/Documents/Vesmar/Log/";
// Each machine's files sit in a subfolder of this folder named after the machine.
const std::u16string kMachines = u"/sync/Vesmar/";
// Written both into the desk subfolder's machine.ini and into this machine's own machine.ini,
// which marks "desk" as this machine.
const std::string kOurId = "0123456789abcdef0123456789abcdef";
const std::string kLaptopId = "fedcba9876543210fedcba9876543210";

// Copies the text's bytes unchanged, for planting raw file contents.
std::vector<std::byte> Bytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

// Keyed by key, so comparisons ignore row order; a repeated key keeps its last seconds.
std::map<std::u16string, std::int64_t> Rows(const ReportTableData& table) {
    std::map<std::u16string, std::int64_t> rows;
    for (const ReportEntry& row : table.rows) rows[std::u16string(row.m_strKey)] = row.m_nSeconds;
    return rows;
}

// m_logFiles refers to m_files and m_messages, which are declared above it and so are built first.
class MachineReportTest : public ::testing::Test {
  protected:
    FakeClock m_clock{1804237200};  // 2027-03-05 10:00 UTC
    FakeFileSystem m_files;
    FakeMessageSink m_messages;
    CDailyLogFiles m_logFiles{m_files, m_messages};

    // Serializes the entries and stores them at the path the log location gives for the folder,
    // kind and date of t.
    void Write(const std::u16string& folder, std::u16string_view kind, TimeValue t,
               std::initializer_list<std::pair<std::u16string, std::int64_t>> entries) {
        CUsageTable table;
        for (const auto& [key, seconds] : entries) table.Add(key, seconds);
        m_files.files[CLogLocation(folder, m_clock).MakeLogPath(kind, t)] = SerializeTable(table);
    }
};

// Expected sums: report 30 + 120 = 150, libreoffice 33 + 120 = 153, caption total 3 + 60 + 150 =
// 213; the laptop's 9000 from the day before stays out.
TEST_F(MachineReportTest, ALiveTableIsAddedToAnotherMachinesFilesOfTheSameDate) {
    const std::u16string laptop = kMachines + u"laptop/";
    const TimeValue today = m_clock.Now();
    Write(laptop, kCaptionKind, today, {{u"mail", 60}, {u"report", 120}});
    Write(laptop, kFilenameKind, today, {{u"thunderbird", 60}, {u"libreoffice", 120}});
    // Another date of the laptop's stays out of today's view.
    Write(laptop, kCaptionKind, today - 86400, {{u"report", 9000}});

    CUsageTable captions;
    CUsageTable filenames;
    captions.Add(u"report", 30);
    captions.Add(u"editor", 3);
    filenames.Add(u"libreoffice", 33);

    const ReportModel report =
        MachinesTodayReport(captions, filenames, today, m_clock, {{u"laptop", laptop}}, m_logFiles);
    EXPECT_EQ(Rows(report.captions), (std::map<std::u16string, std::int64_t>{
                                         {u"editor", 3}, {u"mail", 60}, {u"report", 150}}));
    EXPECT_EQ(Rows(report.filenames), (std::map<std::u16string, std::int64_t>{
                                          {u"libreoffice", 153}, {u"thunderbird", 60}}));
    EXPECT_EQ(report.captions.totalSeconds, 213);
    // Two machines: this one, whose live tables are passed in, and the laptop.
    EXPECT_NE(report.title.find(u"on 2 machines"), std::u16string::npos);
    EXPECT_TRUE(m_messages.messages.empty());
}

// The damaged laptop file adds nothing, so the total stays the live table's 3 seconds, and one
// message is posted.
TEST_F(MachineReportTest, ADamagedFileOfAnotherMachineIsSkippedWithANote) {
    const std::u16string laptop = kMachines + u"laptop/";
    m_files.files[CLogLocation(laptop, m_clock).MakeLogPath(kCaptionKind, m_clock.Now())] =
        Bytes("not a daily file");
    CUsageTable captions;
    CUsageTable filenames;
    captions.Add(u"editor", 3);
    const ReportModel report = MachinesTodayReport(captions, filenames, m_clock.Now(), m_clock,
                                                   {{u"laptop", laptop}}, m_logFiles);
    EXPECT_EQ(report.captions.totalSeconds, 3);
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0], u"Header is not correct");  // as for a local file
}

// Builds a sync folder with two machines, desk and laptop, and the config files that point the
// report at it.
class MachinesCommandTest : public MachineReportTest {
  protected:
    FakeUserFolders m_folders;
    std::ostringstream m_out, m_err;

    void SetUp() override {
        m_folders.documents = u"/home/ann/Documents";
        const TimeValue today = m_clock.Now();
        // This machine: its own log folder, and a stale copy in the sync folder that must not
        // be counted a second time.
        Write(kLogDir, kCaptionKind, today, {{u"report", 100}});
        Write(kLogDir, kFilenameKind, today, {{u"libreoffice", 100}});
        Write(kMachines + u"desk/", kCaptionKind, today, {{u"report", 40}});
        // Both machine.ini files carry kOurId, so the desk subfolder is recognised as this machine
        // and its stale 40 seconds give way to the 100 from kLogDir.
        m_files.files[kMachines + u"desk/machine.ini"] = Bytes(FormatMachineIni({kOurId, u"desk"}));
        m_files.files[u"/home/ann/.config/vesmar/machine.ini"] =
            Bytes(FormatMachineIni({kOurId, u"desk"}));
        // The laptop.
        Write(kMachines + u"laptop/", kCaptionKind, today, {{u"report", 20}, {u"mail", 5}});
        Write(kMachines + u"laptop/", kFilenameKind, today, {{u"libreoffice", 25}});
        m_files.files[kMachines + u"laptop/machine.ini"] =
            Bytes(FormatMachineIni({kLaptopId, u"laptop"}));
        // A conflict copy with the same bytes as the laptop's Caption file; counting it would
        // double the laptop's 25 seconds.
        m_files.files[kMachines + u"laptop/27_03_05_Caption.sync-conflict-20270305-1-X.log"] =
            m_files.files[kMachines + u"laptop/27_03_05_Caption.log"];
        // The config names /sync as the sync folder; the machines are looked for under kMachines.
        m_files.files[u"/home/ann/.config/vesmar/vesmar.conf"] = Bytes("[sync]\nfolder = /sync\n");
    }

    int Run(std::vector<std::string_view> arguments) {
        m_out.str("");
        m_err.str("");
        // Unlike the base fixture's calls, the environment here also carries the paths of the
        // config file and of this machine's machine.ini.
        const ReportEnvironment environment{
            m_clock,
            m_files,
            m_folders,
            [](const std::u16string& folder) { return folder == kLogDir; },
            u"/home/ann/.config/vesmar/vesmar.conf",
            u"/home/ann/.config/vesmar/machine.ini"};
        return RunReport(arguments, environment, m_out, m_err);
    }
};

// Desk's own 100 plus the laptop's 20 + 5 captions, or 25 for filenames, gives 125 for each kind.
TEST_F(MachinesCommandTest, AllMachinesAddsTheOthersToThisMachinesOwnFiles) {
    ASSERT_EQ(Run({"--all-machines", "--format", "json", "today"}), kReportOk) << m_err.str();
    const auto json = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(json["machines"], (nlohmann::json{"desk", "laptop"}));
    EXPECT_EQ(json["caption"]["totalSeconds"], 125);
    EXPECT_EQ(json["filename"]["totalSeconds"], 125);
    // The conflict copy is named once and not read.
    const std::string err = m_err.str();
    // One line on the error stream, and it names the conflict copy.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("laptop/27_03_05_Caption.sync-conflict-20270305"), std::string::npos);
}

// desk reads its own log folder (100, not the stale 40); a name that is no machine, a path-like
// name, or --machine with --all-machines is a usage error; a sync folder without machines gives
// kReportNoLogFolder.
TEST_F(MachinesCommandTest, MachineNamesTheMachinesRead) {
    const struct {
        std::vector<std::string_view> arguments;
        int status;
        std::int64_t seconds;
    } cases[] = {
        {{"--machine", "laptop", "--format=json", "today"}, kReportOk, 25},
        {{"--machine", "desk", "--format=json", "today"}, kReportOk, 100},
        {{"--machine=desk", "--machine=laptop", "--format=json", "today"}, kReportOk, 125},
        {{"--sync-folder", "/sync", "--machine=laptop", "--format=json", "week"}, kReportOk, 25},
        {{"--machine", "nobody", "today"}, kReportUsageError, 0},
        {{"--machine", "../desk", "today"}, kReportUsageError, 0},
        {{"--machine", "desk", "--all-machines", "today"}, kReportUsageError, 0},
        {{"--sync-folder", "/elsewhere", "--all-machines", "today"}, kReportNoLogFolder, 0},
    };
    for (const auto& c : cases) {
        // The second argument is the machine name or the sync folder, which tells the cases apart.
        SCOPED_TRACE(c.arguments[1]);
        ASSERT_EQ(Run(c.arguments), c.status) << m_err.str();
        // Failing cases check the status only, since there is no JSON to read.
        if (c.status != kReportOk) continue;
        EXPECT_EQ(nlohmann::json::parse(m_out.str())["caption"]["totalSeconds"], c.seconds);
    }
}

// With vesmar.conf gone no sync folder is configured.
TEST_F(MachinesCommandTest, WithoutASyncFolderTheViewIsRefused) {
    m_files.files.erase(u"/home/ann/.config/vesmar/vesmar.conf");
    EXPECT_EQ(Run({"--all-machines", "today"}), kReportUsageError);
    EXPECT_NE(m_err.str().find("no sync folder"), std::string::npos);
    // Without the option, the report is this machine's as before, with no machines list.
    ASSERT_EQ(Run({"--format=json", "today"}), kReportOk);
    EXPECT_FALSE(nlohmann::json::parse(m_out.str()).contains("machines"));
}

}  // namespace
}  // namespace vesmar
