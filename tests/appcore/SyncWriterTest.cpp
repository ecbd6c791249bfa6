// The session's copies into a sync folder: after a save the date's files are in this machine's
// folder; a missing or read-only sync folder leaves recording and the local saves as they were,
// says so once, and is tried again at the next save.
#include "appcore/SyncWriter.h"

#include <gtest/gtest.h>

#include "appcore/RecordingSession.h"
#include "platform/Logger.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "storage/SyncFolder.h"

namespace vesmar {
namespace {

const std::u16string kConf = u"/home/ann/.config/vesmar/vesmar.conf";
const std::u16string kLogDir = u"/home/ann/Documents/Vesmar/Log/";
const std::u16string kCaption = kLogDir + u"27_03_05_Caption.log";
const std::u16string kMachine = u"/sync/Vesmar/desk/";

std::vector<std::byte> Bytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

// The fake file system, with the sync folder made read-only at will.
class SyncReadOnlyFiles : public IFileSystem {
  public:
    explicit SyncReadOnlyFiles(FakeFileSystem& files) : m_files(files) {}
    FileResult ReadWholeFile(const std::u16string& path, std::vector<std::byte>& content,
                             std::size_t maxBytes) override {
        return m_files.ReadWholeFile(path, content, maxBytes);
    }
    FileResult ReplaceWholeFile(const std::u16string& path,
                                std::span<const std::byte> content) override {
        if (syncReadOnly && path.starts_with(u"/sync/"))
            return {FileResult::Stage::kOpen, FileCause::kAccessDenied, {}};
        return m_files.ReplaceWholeFile(path, content);
    }
    FileResult AppendToFile(const std::u16string& path, std::span<const std::byte> content,
                            std::optional<std::uint64_t> cutTo,
                            const std::optional<FileMark>& expected, FileMark* marked) override {
        return m_files.AppendToFile(path, content, cutTo, expected, marked);
    }
    void CreateFolder(const std::u16string& path) override {
        if (!syncReadOnly || !path.starts_with(u"/sync/")) m_files.CreateFolder(path);
    }
    std::optional<std::vector<FolderEntry>> ListFolder(const std::u16string& path) override {
        return m_files.ListFolder(path);
    }

    bool syncReadOnly = false;

  private:
    FakeFileSystem& m_files;
};

class SyncSessionTest : public ::testing::Test {
  protected:
    FakeClock m_clock{1804237200};  // 2027-03-05 10:00 UTC
    FakeWindowSystem m_windows;
    FakeProcessInfo m_processes;
    FakeUserFolders m_folders;
    FakeFileSystem m_files;
    SyncReadOnlyFiles m_io{m_files};
    FakeMessageSink m_shown;
    std::vector<std::u16string> m_logged;
    std::unique_ptr<CRecordingSession> m_session;

    void SetUp() override {
        m_folders.documents = u"/home/ann/Documents";
        m_windows.windows[1] = {0, 7, u"report.odt"};
        m_windows.foreground = 1;
        m_processes.names[7] = u"libreoffice";
        m_files.files[kConf] = Bytes("[sync]\nfolder = /sync\n");
        m_session = std::make_unique<CRecordingSession>(
            RecordingServices{m_clock, m_windows, m_processes, m_folders, m_io, m_shown,
                              StderrLogger()},
            [this](std::u16string_view text) { m_logged.emplace_back(text); });
        m_session->UseSettingsFile(kConf);
        m_session->UseHostName(u"desk");
        m_session->Start();
        m_session->ReloadSettings();
    }

    void TickAndSave() {
        m_clock.Advance(3);
        m_session->Tick(3000);
        ASSERT_TRUE(m_session->Save(SaveOrigin::kCheckpoint));
    }
};

TEST_F(SyncSessionTest, ASaveCopiesTheDateIntoThisMachinesFolder) {
    m_files.CreateFolder(u"/sync");
    TickAndSave();
    ASSERT_TRUE(m_files.files.contains(kCaption));
    EXPECT_EQ(m_files.files[kMachine + u"27_03_05_Caption.log"], m_files.files[kCaption]);
    EXPECT_EQ(m_session->syncWriter()->machineName(), u"desk");
    // The id stays on this machine, beside its settings.
    const auto identity = ReadMachineIni(m_files, u"/home/ann/.config/vesmar/machine.ini");
    ASSERT_TRUE(identity);
    EXPECT_EQ(ReadMachineIni(m_files, kMachine + u"machine.ini"), identity);
    EXPECT_TRUE(m_shown.messages.empty());
}

TEST_F(SyncSessionTest, AMissingSyncFolderIsToldOnceAndTriedAgainAtEachSave) {
    TickAndSave();
    TickAndSave();
    TickAndSave();
    // Recording and the local save go on.
    ASSERT_TRUE(m_files.files.contains(kCaption));
    EXPECT_EQ(m_session->dayCycle()->captions().Total(), 9);
    ASSERT_EQ(m_shown.messages.size(), 1u);
    EXPECT_NE(m_shown.messages[0].find(u"/sync"), std::u16string::npos);
    EXPECT_FALSE(m_files.files.contains(kMachine + u"27_03_05_Caption.log"));

    // The drive comes back: the next save copies, unasked.
    m_files.CreateFolder(u"/sync");
    TickAndSave();
    EXPECT_EQ(m_files.files[kMachine + u"27_03_05_Caption.log"], m_files.files[kCaption]);
    EXPECT_EQ(m_shown.messages.size(), 1u);
}

TEST_F(SyncSessionTest, AReadOnlySyncFolderLeavesTheLocalFilesIntact) {
    m_files.CreateFolder(u"/sync");
    m_io.syncReadOnly = true;
    TickAndSave();
    TickAndSave();
    ASSERT_TRUE(m_files.files.contains(kCaption));
    EXPECT_EQ(m_session->dayCycle()->captions().Total(), 6);
    ASSERT_EQ(m_shown.messages.size(), 1u);
    EXPECT_NE(m_shown.messages[0].find(u"/sync/Vesmar/desk"), std::u16string::npos);
    EXPECT_FALSE(m_files.files.contains(kMachine + u"27_03_05_Caption.log"));

    m_io.syncReadOnly = false;
    TickAndSave();
    EXPECT_EQ(m_files.files[kMachine + u"27_03_05_Caption.log"], m_files.files[kCaption]);
}

}  // namespace
}  // namespace vesmar
