// The synced folder: which names are days, the choice of this machine's folder, and the copies of
// the daily files into it, faults included.
#include "storage/SyncFolder.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "storage/SyncMirror.h"

namespace vesmar {
namespace {

// Root of the machine folders; the trailing slash lets a folder name be appended directly.
const std::u16string kMachines = u"/sync/Vesmar/";
// Two distinct 32-character ids, the length NewMachineId gives.
const std::string kOurId = "0123456789abcdef0123456789abcdef";
const std::string kOtherId = "fedcba9876543210fedcba9876543210";

// The view's bytes as they are, with no terminator added.
std::vector<std::byte> Bytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

// Only a two-digit date, one of the three kinds and ".log" make a day. Conflict copies are told
// apart from day files, and every other shape counts as other, the program's own save temporary
// included.
TEST(SyncFolderTest, OnlyExactDayNamesAreDays) {
    struct Case {
        const char16_t* name;
        SyncNameKind kind;
    };
    const Case cases[] = {
        {u"26_12_17_Caption.log", SyncNameKind::kDay},
        {u"26_12_17_Filename.log", SyncNameKind::kDay},
        {u"26_12_17_Timeline.log", SyncNameKind::kDay},
        {u"26_12_17_Caption.sync-conflict-20261217-101500-ABCDEFG.log", SyncNameKind::kConflict},
        {u"26_12_17_Caption (ann's conflicted copy 2026-12-17).log", SyncNameKind::kConflict},
        {u"26_12_17_Caption (conflicted copy 2026-12-17 101500).log", SyncNameKind::kConflict},
        {u".syncthing.26_12_17_Caption.log.tmp", SyncNameKind::kOther},
        {u"~26_12_17_Caption.log", SyncNameKind::kOther},
        {u"26_12_17_Caption.log~", SyncNameKind::kOther},
        {u".~26_12_17_Caption.log", SyncNameKind::kOther},
        {u"26_12_17_Caption.log.part", SyncNameKind::kOther},
        {u".26_12_17_Caption.log.a1B2c3", SyncNameKind::kOther},  // our own save's temporary
        {u"machine.ini", SyncNameKind::kOther},
        {u"26_12_7_Caption.log", SyncNameKind::kOther},
        {u"26_12_17_Title.log", SyncNameKind::kOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifySyncName(c.name), c.kind)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
}

// Separators become underscores and leading dots are dropped, so "../etc" gives "_etc". A name
// left empty falls back to "machine"; non-ASCII letters stay, and the result is capped at 64
// units.
TEST(SyncFolderTest, HostNamesBecomeOneSafeFolderName) {
    EXPECT_EQ(SafeMachineName(u"ann-laptop"), u"ann-laptop");
    EXPECT_EQ(SafeMachineName(u"../etc"), u"_etc");
    EXPECT_EQ(SafeMachineName(u"a/b\\c:d"), u"a_b_c_d");
    EXPECT_EQ(SafeMachineName(u"..."), u"machine");
    EXPECT_EQ(SafeMachineName(u""), u"machine");
    EXPECT_EQ(SafeMachineName(u"Büro"), u"Büro");
    EXPECT_EQ(SafeMachineName(std::u16string(100, u'x')).size(), 64u);
}

// An id of only two digits makes parsing fail; two fresh ids differ.
TEST(SyncFolderTest, MachineIniRoundTripsAndRejectsABadId) {
    const MachineIdentity identity{kOurId, u"desk"};
    EXPECT_EQ(ParseMachineIni(FormatMachineIni(identity)), identity);
    EXPECT_FALSE(ParseMachineIni("[machine]\nid = 12\nname = desk\n"));
    EXPECT_EQ(NewMachineId().size(), 32u);
    EXPECT_NE(NewMachineId(), NewMachineId());
}

// Candidates are tried as desk, desk-2, desk-3. A folder is taken when it is free or its
// machine.ini carries our id, so a restart keeps its folder. In every case here a note is given
// exactly when the chosen name is not the host name.
TEST(SyncFolderTest, ChoosesTheMachineFolder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, std::string>> owners;  // folder, id in machine.ini
        std::u16string chosen;
        bool noted;
    };
    const Case cases[] = {
        {"free", {}, u"desk", false},
        {"taken by another id", {{u"desk", kOtherId}}, u"desk-2", true},
        {"taken twice",
         {{u"desk", kOtherId}, {u"desk-2", "aa" + kOtherId.substr(2)}},
         u"desk-3",
         true},
        {"ours after a restart", {{u"desk", kOurId}}, u"desk", false},
        {"ours as the second after a restart",
         {{u"desk", kOtherId}, {u"desk-2", kOurId}},
         u"desk-2",
         true},
        {"a damaged machine.ini is not taken over", {{u"desk", ""}}, u"desk-2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem files;
        for (const auto& [folder, id] : c.owners) {
            // An empty id marks a damaged machine.ini: "garbage" is stored in its place, and its
            // folder is treated as another machine's.
            files.files[kMachines + folder + u"/machine.ini"] =
                Bytes(id.empty() ? "garbage" : FormatMachineIni({id, folder}));
        }
        // A snapshot, so the loop below can check that files outside the chosen folder are
        // untouched.
        const auto before = files.files;
        const std::optional<MachineChoice> choice =
            ClaimMachineFolder(files, kMachines, u"desk", kOurId);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->name, c.chosen);
        EXPECT_EQ(choice->folder, kMachines + c.chosen + u"/");
        EXPECT_EQ(!choice->note.empty(), c.noted);
        // The claimed folder's machine.ini now holds our id and the chosen name, not the host
        // name.
        EXPECT_EQ(ReadMachineIni(files, choice->folder + u"machine.ini"),
                  (MachineIdentity{kOurId, c.chosen}));
        // Another machine's machine.ini is never written.
        for (const auto& [path, content] : before) {
            if (!path.starts_with(choice->folder)) {
                EXPECT_EQ(files.files[path], content);
            }
        }
    }
}

// With every write failing, no machine.ini can be written, so no folder is claimed at all.
TEST(SyncFolderTest, NoFolderIsClaimedWhereNothingCanBeWritten) {
    FakeFileSystem files;
    files.writeFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    EXPECT_FALSE(ClaimMachineFolder(files, kMachines, u"desk", kOurId));
}

// Subfolders count as machines even without machine.ini (an empty id). A dot folder and a loose
// file are skipped, results come sorted by name, and a missing root gives no list.
TEST(SyncFolderTest, ListsMachineFoldersWithTheirIds) {
    FakeFileSystem files;
    files.files[kMachines + u"b/machine.ini"] = Bytes(FormatMachineIni({kOtherId, u"b"}));
    files.files[kMachines + u"a/26_12_17_Caption.log"] = Bytes("x");
    files.files[kMachines + u".stversions/x"] = Bytes("x");
    files.files[kMachines + u"loose-file"] = Bytes("x");
    const auto machines = ListSyncedMachines(files, kMachines);
    ASSERT_TRUE(machines);
    ASSERT_EQ(machines->size(), 2u);
    EXPECT_EQ((*machines)[0].name, u"a");
    EXPECT_EQ((*machines)[0].id, "");
    EXPECT_EQ((*machines)[1].folder, kMachines + u"b/");
    EXPECT_EQ((*machines)[1].id, kOtherId);
    EXPECT_FALSE(ListSyncedMachines(files, u"/nowhere/Vesmar/"));
}

// The log folder holds two files for the 17th, a caption file for the 16th and a conflict copy for
// the 15th; m_date is the 17th at 04:12.
class SyncMirrorTest : public ::testing::Test {
  protected:
    const std::u16string m_logDir = u"/home/ann/Documents/Vesmar/Log/";
    const std::u16string m_machine = kMachines + u"desk/";
    const LocalTime m_date{2026, 12, 17, 4, 12, 0, 0};
    FakeFileSystem m_files;

    void SetUp() override {
        m_files.files[m_logDir + u"26_12_17_Caption.log"] = Bytes("caption");
        m_files.files[m_logDir + u"26_12_17_Filename.log"] = Bytes("filename");
        m_files.files[m_logDir + u"26_12_16_Caption.log"] = Bytes("yesterday");
        m_files.files[m_logDir + u"26_12_15_Caption.sync-conflict-1-2-X.log"] = Bytes("no");
    }
};

// The sync root must exist first. An empty result means no message; only the date's files present
// locally are copied, so no Timeline copy appears.
TEST_F(SyncMirrorTest, CopiesTheDateByteForByte) {
    m_files.CreateFolder(u"/sync");
    CSyncMirror mirror(m_files, m_logDir, u"/sync", m_machine);
    EXPECT_FALSE(mirror.CopyDate(m_date));
    EXPECT_EQ(m_files.files[m_machine + u"26_12_17_Caption.log"], Bytes("caption"));
    EXPECT_EQ(m_files.files[m_machine + u"26_12_17_Filename.log"], Bytes("filename"));
    EXPECT_FALSE(m_files.files.contains(m_machine + u"26_12_17_Timeline.log"));
    EXPECT_FALSE(m_files.files.contains(m_machine + u"26_12_16_Caption.log"));
}

// A missing root gives a message naming it and creates no folder. A refused write gives the
// open-failure text; either way the local files stay as they were.
TEST_F(SyncMirrorTest, AMissingOrReadOnlySyncFolderLeavesTheLocalFilesAlone) {
    const auto local = m_files.files;
    // Missing (a drive not connected): nothing is created under its mount point.
    CSyncMirror missing(m_files, m_logDir, u"/sync", m_machine);
    const auto message = missing.CopyDate(m_date);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(u"/sync"), std::u16string::npos);
    EXPECT_EQ(m_files.files, local);
    EXPECT_TRUE(m_files.createdFolders.empty());

    // Read-only.
    m_files.CreateFolder(u"/sync");
    m_files.writeFailure = FileResult{FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
    CSyncMirror readOnly(m_files, m_logDir, u"/sync", m_machine);
    const auto denied = readOnly.CopyDate(m_date);
    ASSERT_TRUE(denied);
    EXPECT_NE(denied->find(u"File could not be opened 5"), std::u16string::npos);
    EXPECT_EQ(m_files.files, local);
}

TEST_F(SyncMirrorTest, BackfillCopiesEarlierDaysOnceAndNothingElse) {
    m_files.files[m_machine + u"machine.ini"] = Bytes("ini");
    m_files.files[m_logDir + u"26_12_14_Filename.log"] = Bytes("older");
    m_files.files[m_machine + u"26_12_14_Filename.log"] = Bytes("copied before");
    // Plan counts the days still to copy, and each Step copies one until it returns false. A copy
    // already in the machine folder is left as it is.
    CSyncBackfill backfill(m_files, m_logDir, m_machine);
    backfill.Plan(m_date);
    EXPECT_EQ(backfill.total(), 1);  // 16 only: 17 is today's, 14 is there, 15 is no day
    while (backfill.Step()) {
    }
    EXPECT_EQ(backfill.done(), 1);
    EXPECT_EQ(backfill.failed(), 0);
    EXPECT_EQ(m_files.files[m_machine + u"26_12_16_Caption.log"], Bytes("yesterday"));
    EXPECT_EQ(m_files.files[m_machine + u"26_12_14_Filename.log"], Bytes("copied before"));
    EXPECT_FALSE(m_files.files.contains(m_machine + u"26_12_17_Caption.log"));
    EXPECT_FALSE(m_files.files.contains(m_machine + u"26_12_15_Caption.sync-conflict-1-2-X.log"));
}

}  // namespace
}  // namespace vesmar
