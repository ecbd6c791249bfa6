// The recorder with a presence source and the settings file, assembled as the program assembles
// them: time away, locked and asleep left out of the daily files and kept in the timeline, the
// threshold read at start and again on every change of the file, and the Settings dialog of the
// window menu writing the file, which the recorder then applies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/CRecorder.h"
#include "app/CReportView.h"
#include "app/CSettingsDialog.h"
#include "app/CVesmarDlg.h"
#include "app/CWindowMenu.h"
#include "appcore/SettingsFile.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopPresence.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakePresence.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/linux/PosixFileSystem.h"
#include "storage/DailyLogFile.h"
#include "storage/TimelineFile.h"
#include "tests/app/GuiTestSupport.h"

namespace vesmar {
namespace {

using test::OnNextModal;
using test::ReadFileBytes;
using test::WaitUntil;

// Wednesday 2027-03-17, 10:00 UTC.
constexpr TimeValue kWednesday10 = 1805277600;
constexpr WindowId kEditor = 1;
// Long enough for a change of the file to be seen on a loaded machine, far below "a few seconds"
// on an idle one.
constexpr int kApplyMs = 5000;

// What was written to stderr while it lived.
class StderrCapture {
  public:
    StderrCapture() : m_saved(::dup(2)) {
        std::fflush(stderr);
        ::dup2(::fileno(m_file), 2);
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() {
        Restore();
        std::rewind(m_file);
        std::string text;
        for (int c; (c = std::fgetc(m_file)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

  private:
    void Restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file = std::tmpfile();
    int m_saved;
};

// The real file system, whose appends can be made to fail as a full disk would fail them.
class AppendFailingFileSystem : public PosixFileSystem {
  public:
    FileResult AppendToFile(const std::u16string& path, std::span<const std::byte> content,
                            std::optional<std::uint64_t> cutTo,
                            const std::optional<FileMark>& expected, FileMark* marked) override {
        if (failAppends) return {FileResult::Stage::kIO, FileCause::kDiskFull, u"No space left"};
        return PosixFileSystem::AppendToFile(path, content, cutTo, expected, marked);
    }

    bool failAppends = false;
};

class AwaySettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
        m_folders.documents = (m_home.path() + QStringLiteral("/Documents")).toStdU16String();
        m_windows.windows[kEditor] = FakeWindow{0, 100, u"Editor - notes.txt"};
        m_windows.foreground = kEditor;
        m_processes.names = {{100, u"editor"}};
        m_presence.reading.msSinceInput = 0;
    }

    // A started recorder with the fake presence and the settings file, behind a main window.
    std::unique_ptr<CVesmarDlg> Start() {
        const CVesmarServices services{m_clock,    m_windows,      m_processes, m_folders, m_files,
                                       m_messages, StderrLogger(), {},          {}};
        m_pRecorder = std::make_unique<CRecorder>(services);
        m_pRecorder->UsePresence(&m_presence, &m_uptime);
        m_pRecorder->UseSettingsFile(SettingsPath().toStdU16String());
        auto dlg = std::make_unique<CVesmarDlg>(services, *m_pRecorder);
        dlg->UseSettingsFile(SettingsPath().toStdU16String());
        m_pRecorder->SaveWhenClosed(*dlg);
        dlg->OnInitDialog();
        m_pRecorder->Start();
        return dlg;
    }

    QString SettingsPath() const {
        return m_home.path() + QStringLiteral("/config/vesmar/vesmar.conf");
    }
    void WriteSettings(const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsPath()).absolutePath()));
        QFile file(SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // As editors save: a new file renamed over the old one.
    void ReplaceSettings(const QByteArray& text) {
        const QString temporary = SettingsPath() + QStringLiteral(".new");
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(temporary), QFile::encodeName(SettingsPath())), 0);
    }
    int Threshold() const { return m_pRecorder->dayCycle()->awayAfterMinutes(); }
    bool ThresholdBecomes(int minutes) {
        return WaitUntil([&] { return Threshold() == minutes; }, kApplyMs);
    }

    // A tick 3 s after the last, the last input idleMs before it.
    void Tick(std::int64_t idleMs, bool locked = false) {
        m_clock.Advance(3);
        m_presence.reading.msSinceInput = idleMs;
        m_presence.reading.locked = locked;
        m_uptime.Advance(3000);
        m_pRecorder->OnTimer(m_pRecorder->timerId());
    }

    QString LogFile(const char* kind) const {
        return m_home.path() + QStringLiteral("/Documents/Vesmar/Log/27_03_17_") +
               QString::fromLatin1(kind) + QStringLiteral(".log");
    }

    ScopedTimeZone m_zone{"UTC0"};
    QTemporaryDir m_home;
    FakeClock m_clock{kWednesday10};
    FakeWindowSystem m_windows;
    FakeProcessInfo m_processes;
    FakeUserFolders m_folders;
    AppendFailingFileSystem m_files;
    FakeMessageSink m_messages;
    FakePresence m_presence;
    FakeUptimeClock m_uptime;
    std::unique_ptr<CRecorder> m_pRecorder;
};

TEST_F(AwaySettingsTest, TimeAwayLockedAndAsleepStaysOutOfTheTotalsAndGoesToTheTimeline) {
    WriteSettings("[recording]\naway_after_minutes = 1\n");
    auto dlg = Start();
    ASSERT_EQ(Threshold(), 1);
    const int withInput = 10, idle = 30, back = 5, locked = 4;
    for (int i = 0; i < withInput; ++i) Tick(0);
    // The last input came half a second before the tenth tick; a minute after it time is away,
    // counted from the input on.
    for (int i = 1; i <= idle; ++i) Tick(i * 3000 + 500);
    for (int i = 0; i < back; ++i) Tick(0);
    // Ten minutes suspended: the wall clock and the since-boot clock go on, the awake one not.
    m_clock.Advance(600);
    m_uptime.Sleep(600'000);
    Tick(0);
    for (int i = 0; i < locked; ++i) Tick(0, true);
    dlg->close();
    ASSERT_TRUE(m_pRecorder->stopped());

    const std::int64_t credited = 3 * (withInput + back + 1);
    CUsageTable expected;
    expected.Add(u"Editor - notes.txt", credited);
    const std::vector<std::byte> caption = SerializeTable(expected);
    EXPECT_EQ(ReadFileBytes(LogFile("Caption")),
              QByteArray(reinterpret_cast<const char*>(caption.data()),
                         static_cast<qsizetype>(caption.size())));

    const QByteArray bytes = ReadFileBytes(LogFile("Timeline"));
    const TimelineContent timeline =
        ParseTimeline(std::as_bytes(std::span(bytes.constData(), bytes.size())));
    ASSERT_EQ(timeline.status, TimelineContent::Status::kOk);
    std::vector<PresenceState> states;
    std::map<PresenceState, std::int64_t> lengths, seconds;
    for (const TimelineSpan& span : timeline.ExpandAll()) {
        if (states.empty() || states.back() != span.state) states.push_back(span.state);
        lengths[span.state] += span.end - span.start;
        seconds[span.state] += span.seconds;
    }
    EXPECT_EQ(states, (std::vector{PresenceState::kActive, PresenceState::kAway,
                                   PresenceState::kActive, PresenceState::kAsleep,
                                   PresenceState::kActive, PresenceState::kLocked}));
    EXPECT_EQ(lengths[PresenceState::kActive], credited);
    EXPECT_EQ(seconds[PresenceState::kActive], credited);
    EXPECT_EQ(lengths[PresenceState::kAway], 3 * idle);
    EXPECT_EQ(lengths[PresenceState::kLocked], 3 * locked);
    EXPECT_EQ(lengths[PresenceState::kAsleep], 600);
    EXPECT_EQ(seconds[PresenceState::kAway] + seconds[PresenceState::kLocked], 0);
}

TEST_F(AwaySettingsTest, TicksHeldWhenRecordingEndsAreCredited) {
    auto dlg = Start();
    EXPECT_EQ(Threshold(), kDefaultAwayAfterMinutes);
    Tick(0);
    Tick(3500);
    Tick(6500);
    EXPECT_EQ(m_pRecorder->dayCycle()->captions().Total(), 3);
    dlg->close();
    EXPECT_EQ(m_pRecorder->dayCycle()->captions().Total(), 9);
}

TEST_F(AwaySettingsTest, ATimelineThatCannotBeWrittenIsToldOnceAndTheTotalsAreSaved) {
    m_files.failAppends = true;
    StderrCapture told;
    auto dlg = Start();
    Tick(0);
    m_pRecorder->OnTimer(m_pRecorder->checkpointTimerId());
    Tick(0);
    dlg->close();
    const std::string text = told.Text();
    EXPECT_EQ(text, "vesmar: the day's timeline could not be written in " +
                        (m_home.path() + "/Documents/Vesmar/Log/").toStdString() +
                        " (No space left); the daily totals are saved as before\n");
    CUsageTable expected;
    expected.Add(u"Editor - notes.txt", 6);
    const std::vector<std::byte> caption = SerializeTable(expected);
    EXPECT_EQ(ReadFileBytes(LogFile("Caption")),
              QByteArray(reinterpret_cast<const char*>(caption.data()),
                         static_cast<qsizetype>(caption.size())));
}

TEST_F(AwaySettingsTest, SettingsFileIsReadAtStartAndAgainOnEveryChange) {
    // No folder yet: the defaults, without a word.
    StderrCapture quiet;
    auto dlg = Start();
    EXPECT_EQ(Threshold(), kDefaultAwayAfterMinutes);
    EXPECT_EQ(quiet.Text(), "");

    WriteSettings("[recording]\naway_after_minutes = 10\n");
    EXPECT_TRUE(ThresholdBecomes(10)) << "a new folder and file";
    ReplaceSettings("[recording]\naway_after_minutes = 20\n");
    EXPECT_TRUE(ThresholdBecomes(20)) << "a file renamed over it";
    WriteSettings("[recording]\naway_after_minutes = 0\n");
    EXPECT_TRUE(ThresholdBecomes(0)) << "written in place";

    StderrCapture told;
    WriteSettings("# mine\n[recording]\naway_after_minutes = 61\n");
    EXPECT_TRUE(ThresholdBecomes(kDefaultAwayAfterMinutes)) << "a bad value";
    EXPECT_EQ(told.Text(), "vesmar: " + SettingsPath().toStdString() +
                               ":3: away_after_minutes must be a whole number of minutes from 1 "
                               "to 60, or 0 for never away, not \"61\"; using 5\n");

    WriteSettings("[recording]\naway_after_minutes = 2\n");
    EXPECT_TRUE(ThresholdBecomes(2));
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    EXPECT_TRUE(ThresholdBecomes(kDefaultAwayAfterMinutes)) << "the file removed";
}

TEST_F(AwaySettingsTest, SettingsDialogWritesTheFileAndTheRecorderAppliesIt) {
    const QByteArray before =
        "# mine\n[display]\ntheme = dark\n\n[recording]\naway_after_minutes = 10\nother = x\n";
    WriteSettings(before);
    auto dlg = Start();
    ASSERT_EQ(Threshold(), 10);
    EXPECT_FALSE(dlg->note()->isVisible());
    QAction* item = dlg->windowMenu().settingsAction();
    EXPECT_EQ(item->text(), QStringLiteral("&Settings…"));
    ASSERT_TRUE(item->isEnabled());

    struct Case {
        int minutes;
        bool ok;
        const char* shown;  // the box's text once set
        QByteArray file;    // afterwards
        int threshold;      // afterwards
    };
    const auto with = [&before](const char* value) {
        return QByteArray(before).replace("= 10", value);
    };
    const Case cases[] = {
        {1, true, "1 min", with("= 1"), 1},
        {0, false, "Off", with("= 1"), 1},
        {0, true, "Off", with("= 0"), 0},
        {60, true, "60 min", with("= 60"), 60},
    };
    int shownBefore = 10;
    for (const Case& c : cases) {
        bool ran = false;
        OnNextModal(
            [&](QWidget* modal) {
                auto* settings = qobject_cast<CSettingsDialog*>(modal);
                ASSERT_NE(settings, nullptr);
                EXPECT_EQ(settings->awayAfterBox()->value(), shownBefore);
                EXPECT_TRUE(settings->awayText()->text().startsWith(QStringLiteral("Away: ")));
                EXPECT_TRUE(settings->lockedText()->text().startsWith(QStringLiteral("Locked: ")));
                settings->awayAfterBox()->setValue(c.minutes);
                EXPECT_EQ(settings->awayAfterBox()->text(), QString::fromLatin1(c.shown));
                QTest::mouseClick(c.ok ? settings->okButton() : settings->cancelButton(),
                                  Qt::LeftButton);
            },
            &ran);
        item->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(ReadFileBytes(SettingsPath()), c.file) << c.minutes;
        // Applied as the dialog closes, before the file's watch could tell.
        EXPECT_EQ(Threshold(), c.threshold) << c.minutes;
        shownBefore = c.threshold;
    }
}

TEST_F(AwaySettingsTest, SavingReplacesAPlantedLinkAndMakesMissingFolders) {
    const QString folder = QFileInfo(SettingsPath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString elsewhere = m_home.path() + QStringLiteral("/elsewhere.conf");
    {
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("[recording]\naway_after_minutes = 3\n");
    }
    ASSERT_TRUE(QFile::link(elsewhere, SettingsPath()));
    std::string error;
    ASSERT_TRUE(SaveAwayAfterMinutes(m_files, SettingsPath().toStdU16String(), 7, error)) << error;
    EXPECT_FALSE(QFileInfo(SettingsPath()).isSymLink());
    EXPECT_EQ(ReadFileBytes(SettingsPath()), "[recording]\naway_after_minutes = 7\n");
    EXPECT_EQ(ReadFileBytes(elsewhere), "[recording]\naway_after_minutes = 3\n");

    const QString deep = m_home.path() + QStringLiteral("/new/config/vesmar/vesmar.conf");
    ASSERT_TRUE(SaveAwayAfterMinutes(m_files, deep.toStdU16String(), 0, error)) << error;
    EXPECT_EQ(ReadFileBytes(deep), "[recording]\naway_after_minutes = 0\n");
    for (const QString& made : {QFileInfo(deep).absolutePath(), QFileInfo(deep).path() + "/.."}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made.toStdString();
    }
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(deep).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    // A file where the folder should be: nothing is written, and the reason is given.
    const QString blocked = elsewhere + QStringLiteral("/vesmar.conf");
    error.clear();
    EXPECT_FALSE(SaveAwayAfterMinutes(m_files, blocked.toStdU16String(), 4, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFileBytes(elsewhere), "[recording]\naway_after_minutes = 3\n");
}

// The program's table entry named name, for the choice of the presence source.
const BackendEntry& TableEntry(std::string_view name) {
    for (const BackendEntry& entry : DesktopBackends()) {
        if (entry.name == name) return entry;
    }
    ADD_FAILURE() << "no backend " << name;
    static const BackendEntry none{BackendKind::kX11, "none", {}, {}};
    return none;
}

TEST_F(AwaySettingsTest, PresenceSourceIsTheXServersOnX11MuttersOnGnomeAndNoneElsewhereYet) {
    struct Case {
        const char* backend;
        bool source;
        const char* whyNot;
        // The test's own display tells the time since its last input; the test has no GNOME.
        bool tellsIdle;
    };
    // No compositor here: the Wayland backends' source, the compositor's idle notifications,
    // cannot connect (tests/platform/WaylandIdlePresenceTest.cpp has it with one).
    ::setenv("WAYLAND_DISPLAY", "/nonexistent/vesmar-test-wayland", 1);
    const Case cases[] = {
        {"x11", true, "", true},
        {"sway", false, "cannot connect to the Wayland display", false},
        {"gnome", true, "", false},
    };
    for (const Case& c : cases) {
        const Result<DesktopIdle> opened = OpenPresence(TableEntry(c.backend));
        EXPECT_EQ(opened.ok(), c.source) << c.backend;
        EXPECT_EQ(opened ? std::string() : opened.error().message, c.whyNot) << c.backend;
        if (opened) {
            EXPECT_EQ(opened.value().presence->Read().msSinceInput.has_value(), c.tellsIdle)
                << c.backend;
        }
    }

    // Put together with logind's (nothing on the test's machine, which has no system bus): the
    // reason is kept for the one message, and no backend at all needs none.
    CPresenceSource both(&TableEntry("sway"), m_processes);
    EXPECT_EQ(both.noIdle(), "cannot connect to the Wayland display");
    EXPECT_FALSE(both.presence().Read().msSinceInput.has_value());
    EXPECT_FALSE(both.presence().Read().locked);
    EXPECT_EQ(CPresenceSource(nullptr, m_processes).noIdle(), "");

    // Said once in the window, in a line under the view.
    auto dlg = Start();
    dlg->show();
    EXPECT_FALSE(dlg->note()->isVisible());
    dlg->ShowNote(QStringLiteral("Time without input is counted here."));
    EXPECT_TRUE(dlg->note()->isVisible());
    EXPECT_EQ(dlg->note()->text(), QStringLiteral("Time without input is counted here."));
}

}  // namespace
}  // namespace vesmar
