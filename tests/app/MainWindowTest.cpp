// The recorder and the main window with fake desktop services and a real log folder, assembled
// as the program assembles them: the day cycle as the recorder drives it, the page and its click
// bindings, the views, the dialogs and the ways out.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtCore/QAbstractEventDispatcher>
#include <csignal>

#include "app/CAboutDlg.h"
#include "app/CExitSignalWatcher.h"
#include "app/CMessageBoxSink.h"
#include "app/COptionDialog.h"
#include "app/CPageBridge.h"
#include "app/CRecorder.h"
#include "app/CReportPage.h"
#include "app/CReportView.h"
#include "app/CVesmarDlg.h"
#include "app/CVesmarSchemeHandler.h"
#include "app/CWindowMenu.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMessageSink.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeUserFolders.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/XdgAutostart.h"
#include "report/ChartQuery.h"
#include "report/Period.h"
#include "report/ReportTable.h"
#include "storage/DailyLogFile.h"
#include "tests/app/GuiTestSupport.h"
#include "tests/storage/ScopedEnvironment.h"

namespace vesmar {
namespace {

using test::EveryModal;
using test::NormaliseInnerHtml;
using test::OnNextModal;
using test::ReadFileBytes;
using test::RunPageScript;
using test::WaitUntil;

// Wednesday 2027-03-17, 10:00 UTC, and other instants around it.
constexpr TimeValue kWednesday10 = 1805277600;
constexpr TimeValue kWednesday2300 = 1805324400;
constexpr TimeValue kWednesdayLastSeconds = 1805327998;  // 23:59:58
constexpr TimeValue kThursdayFirstSeconds = 1805328001;  // 00:00:01
constexpr TimeValue kFriday0800 = 1805443200;

constexpr WindowId kEditor = 1;
constexpr WindowId kTerminal = 2;
constexpr quint32 kBridgeWorld = QWebEngineScript::ApplicationWorld;

QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray Bytes(const std::vector<std::byte>& content) {
    return QByteArray(reinterpret_cast<const char*>(content.data()),
                      static_cast<qsizetype>(content.size()));
}

// A table holding exactly these entries.
std::unique_ptr<CUsageTable> Table(std::initializer_list<std::pair<std::u16string, int>> entries) {
    auto table = std::make_unique<CUsageTable>();
    for (const auto& [key, seconds] : entries) table->Add(key, seconds);
    return table;
}

// Holds back the timer events of the object it watches. The tests tick the recorder themselves;
// its real 3-s timer, firing while a loaded machine runs a slow test, would credit seconds the
// test did not ask for.
class CTimerEventsHeld : public QObject {
  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::Timer;
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
        m_folders.documents = (m_home.path() + QStringLiteral("/Documents")).toStdU16String();
        m_windows.windows[kEditor] = FakeWindow{0, 100, u"Editor - notes.txt"};
        m_windows.windows[kTerminal] = FakeWindow{0, 200, u"Terminal"};
        m_windows.foreground = kEditor;
        m_processes.names = {{100, u"editor"}, {200, u"xterm"}};
    }

    CVesmarServices Services(IMessageSink& messages) {
        return CVesmarServices{
            m_clock,     m_windows, m_processes,    m_folders,
            m_files,     messages,  StderrLogger(), [this] { return m_bDisplayLost; },
            &m_autostart};
    }

    // A started recorder behind a main window, shown, with its page loaded and its bridge
    // listening. The recorder (Recorder()) lives until the next Start or the test's end.
    std::unique_ptr<CVesmarDlg> Start(IMessageSink* messages = nullptr) {
        const CVesmarServices services = Services(messages ? *messages : m_messages);
        m_pRecorder = std::make_unique<CRecorder>(services);
        m_pRecorder->installEventFilter(&m_timerEventsHeld);
        auto dlg = std::make_unique<CVesmarDlg>(services, *m_pRecorder);
        m_pRecorder->SaveWhenClosed(*dlg);
        QSignalSpy ready(&dlg->view(), &CReportView::pageReady);
        dlg->OnInitDialog();
        m_pRecorder->Start();
        dlg->show();
        EXPECT_TRUE(WaitUntil([&] { return ready.count() > 0; })) << "page never got ready";
        return dlg;
    }

    CRecorder& Recorder() { return *m_pRecorder; }

    QString LogDir() const { return m_home.path() + QStringLiteral("/Documents/Vesmar/Log/"); }
    QString LogFile(const char* date, const char* kind) const {
        return LogDir() + QString::fromLatin1(date) + u'_' + QString::fromLatin1(kind) +
               QStringLiteral(".log");
    }

    void WriteLog(const char* date, const char* kind, const CUsageTable& table) {
        QDir().mkpath(LogDir());
        QFile file(LogFile(date, kind));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes(SerializeTable(table)));
    }

    void ExpectLog(const char* date, const char* kind, const CUsageTable& expected) {
        EXPECT_EQ(ReadFileBytes(LogFile(date, kind)), Bytes(SerializeTable(expected)))
            << date << "_" << kind;
    }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) m_pRecorder->OnTimer(m_pRecorder->timerId());
    }
    void Checkpoint() { m_pRecorder->OnTimer(m_pRecorder->checkpointTimerId()); }

    ScopedTimeZone m_zone{"UTC0"};
    QTemporaryDir m_home;
    FakeClock m_clock{kWednesday10};
    FakeWindowSystem m_windows;
    FakeProcessInfo m_processes;
    FakeUserFolders m_folders;
    PosixFileSystem m_files;
    FakeMessageSink m_messages;
    XdgAutostart m_autostart;  // reads XDG_CONFIG_HOME at each call
    bool m_bDisplayLost = false;
    CTimerEventsHeld m_timerEventsHeld;  // outlives the recorder it watches
    std::unique_ptr<CRecorder> m_pRecorder;
};

// ---- Start, ticks, checkpoints and the day cycle as the window drives them ----

TEST_F(MainWindowTest, StartsWithNoFilesAndRunsBothTimers) {
    auto dlg = Start();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Logging Application Time"));
    EXPECT_EQ(Q(Recorder().logDir()), LogDir());
    EXPECT_TRUE(QDir(LogDir()).exists());
    EXPECT_TRUE(Recorder().dayCycle()->captions().empty());
    EXPECT_TRUE(Recorder().dayCycle()->filenames().empty());
    EXPECT_EQ(Recorder().dayCycle()->current(), kWednesday10);
    EXPECT_TRUE(m_messages.messages.empty());

    QMap<int, int> intervals;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(&Recorder())) {
        intervals[timer.timerId] = timer.interval;
    }
    EXPECT_EQ(intervals.value(Recorder().timerId()), 3000);
    EXPECT_EQ(intervals.value(Recorder().checkpointTimerId()), 60000);
    EXPECT_FALSE(dlg->windowIcon().isNull());

    Tick();
    EXPECT_EQ(Recorder().dayCycle()->captions().entries().at(u"Editor - notes.txt"), 3);
    EXPECT_EQ(Recorder().dayCycle()->filenames().entries().at(u"editor"), 3);
}

TEST_F(MainWindowTest, StartRemovesTheTemporaryFilesOfKilledSaves) {
    QDir().mkpath(LogDir());
    for (const char* name : {".27_03_16_Caption.log.k1LL3d", "notes.txt"}) {
        QFile file(LogDir() + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("torn");
    }
    auto dlg = Start();
    EXPECT_EQ(QDir(LogDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
}

TEST_F(MainWindowTest, CarriesOnWithTodaysFiles) {
    WriteLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 600}, {u"Mail", 60}}));
    WriteLog("27_03_17", "Filename", *Table({{u"editor", 660}}));
    auto dlg = Start();
    Tick();
    dlg->close();
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 603}, {u"Mail", 60}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 663}}));
}

// Anything named like today's log may be put in the folder: a sparse file of 6 GiB is refused
// unread with the message of a failed read, recording goes on, and the first save replaces it.
TEST_F(MainWindowTest, HugeFileNamedLikeTodaysLogIsRefusedAndRecordingGoesOn) {
    WriteLog("27_03_17", "Filename", *Table({{u"editor", 60}}));
    {
        QFile huge(LogFile("27_03_17", "Caption"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(6) << 30));
    }
    auto dlg = Start();
    EXPECT_EQ(m_messages.messages,
              (std::vector<std::u16string>{u"Could not read " +
                                           LogFile("27_03_17", "Caption").toStdU16String() +
                                           u": File too large"}));
    Tick();
    dlg->close();
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 3}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 63}}));
}

TEST_F(MainWindowTest, CheckpointSavesUnderTheTablesDate) {
    auto dlg = Start();
    Tick(2);
    EXPECT_FALSE(QFile::exists(LogFile("27_03_17", "Caption")));
    Checkpoint();
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 6}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 6}}));
    EXPECT_EQ(Recorder().dayCycle()->captions().Total(), 6);  // a checkpoint empties nothing
}

struct DayCase {
    const char* name;
    TimeValue start;
    TimeValue later;  // the clock after the first tick
    bool tickLater;   // whether a tick runs at the later time before the window closes
    // Expected files, each {date, caption seconds of the editor} (0: file absent; -1: empty).
    std::vector<std::pair<const char*, int>> files;
};

TEST_F(MainWindowTest, DayCycleAcrossDates) {
    const DayCase cases[] = {
        // The first tick of the new date saves under the ending date and credits the new one.
        {"midnight",
         kWednesdayLastSeconds,
         kThursdayFirstSeconds,
         true,
         {{"27_03_17", 3}, {"27_03_18", 3}}},
        // Asleep from 23:00 to 08:00 two days later: one save, nothing for the day between.
        {"sleep",
         kWednesday2300,
         kFriday0800,
         true,
         {{"27_03_17", 3}, {"27_03_18", 0}, {"27_03_19", 3}}},
        // Closed after midnight before any tick: yesterday's seconds stay yesterday's.
        {"exit after midnight",
         kWednesdayLastSeconds,
         kThursdayFirstSeconds,
         false,
         {{"27_03_17", 3}, {"27_03_18", -1}}},
        // The clock set back a day: the later date keeps its seconds, and so does the earlier.
        {"clock set back",
         kThursdayFirstSeconds,
         kWednesdayLastSeconds,
         true,
         {{"27_03_18", 3}, {"27_03_17", 3}}},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(LogDir()).removeRecursively();
        m_clock.Set(c.start);
        auto dlg = Start();
        Tick();
        m_clock.Set(c.later);
        if (c.tickLater) Tick();
        dlg->close();
        ASSERT_TRUE(Recorder().stopped());
        for (const auto& [date, seconds] : c.files) {
            if (seconds == 0) {
                EXPECT_FALSE(QFile::exists(LogFile(date, "Caption"))) << date;
                EXPECT_FALSE(QFile::exists(LogFile(date, "Filename"))) << date;
            } else if (seconds < 0) {
                ExpectLog(date, "Caption", CUsageTable());
                ExpectLog(date, "Filename", CUsageTable());
            } else {
                ExpectLog(date, "Caption", *Table({{u"Editor - notes.txt", seconds}}));
                ExpectLog(date, "Filename", *Table({{u"editor", seconds}}));
            }
        }
    }
}

TEST_F(MainWindowTest, ClockSetBackKeepsTheEarlierDatesSeconds) {
    WriteLog("27_03_17", "Caption", *Table({{u"Mail", 120}}));
    WriteLog("27_03_17", "Filename", *Table({{u"mail", 120}}));
    m_clock.Set(kThursdayFirstSeconds);
    auto dlg = Start();
    Tick();
    m_clock.Set(kWednesdayLastSeconds);
    Tick();
    dlg->close();
    ExpectLog("27_03_17", "Caption", *Table({{u"Mail", 120}, {u"Editor - notes.txt", 3}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"mail", 120}, {u"editor", 3}}));
}

TEST_F(MainWindowTest, TickWhileAMessageBoxIsOpenReturnsAtOnce) {
    CMessageBoxSink boxes;
    auto dlg = Start(&boxes);
    boxes.SetParent(dlg.get());
    Tick();
    // A folder where the Caption file should go: the save fails, even for root.
    ASSERT_TRUE(QDir().mkpath(LogFile("27_03_17", "Caption") + QStringLiteral("/blocked")));

    int boxesSeen = 0;
    qint64 totalDuringBox = -1;
    bool secondBox = false;
    OnNextModal([&](QWidget* box) {
        ++boxesSeen;
        m_clock.Advance(86400);  // even a change of date must not start inside the box
        Tick(3);
        totalDuringBox = Recorder().dayCycle()->captions().Total();
        QCoreApplication::processEvents();
        secondBox = QApplication::activeModalWidget() != box;
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    Checkpoint();
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_EQ(totalDuringBox, 3);
    EXPECT_FALSE(secondBox);
    EXPECT_FALSE(Recorder().dayCycle()->busy());
    // The Filename file was written after the box; ticks run again.
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 3}}));
    QDir(LogFile("27_03_17", "Caption")).removeRecursively();
    Tick();
    EXPECT_EQ(Recorder().dayCycle()->captions().Total(), 3);  // the new date's first tick
    dlg->close();
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 3}}));
}

// ---- The ways out ----

TEST_F(MainWindowTest, EndRequestedWhileAMessageBoxIsOpenStillSaves) {
    CMessageBoxSink boxes;
    auto dlg = Start(&boxes);
    boxes.SetParent(dlg.get());
    Tick();
    ASSERT_TRUE(QDir().mkpath(LogFile("27_03_17", "Caption") + QStringLiteral("/blocked")));

    bool destroyedDuringBox = true;
    OnNextModal([&](QWidget* box) {
        Tick();  // still recording: the date has not changed
        QDir(LogFile("27_03_17", "Caption")).removeRecursively();
        dlg->close();  // as a signal or the end of the session would
        destroyedDuringBox = Recorder().stopped();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    Checkpoint();
    EXPECT_FALSE(destroyedDuringBox);
    EXPECT_FALSE(Recorder().stopped());

    // The program ends once the box's loop has returned, and then the day is saved whole.
    Recorder().Stop();
    EXPECT_TRUE(Recorder().stopped());
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 6}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 6}}));
}

// The log folder cannot be written for several checkpoints (a file stands where it should be,
// which stops root as well), and the first box is left open over them. Recording goes on, the
// repeats of the same failure stay off the screen, and once the folder is back the files hold
// every second.
TEST_F(MainWindowTest, AFailedCheckpointKeepsRecordingUntilTheFolderIsBack) {
    CMessageBoxSink boxes;
    auto dlg = Start(&boxes);
    boxes.SetParent(dlg.get());
    Tick();
    const QString away = m_home.path() + QStringLiteral("/Log.away");
    const auto breakFolder = [&] {
        ASSERT_TRUE(QDir().rename(LogDir(), away));
        QFile blocker(LogDir().chopped(1));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    };
    const auto mendFolder = [&] {
        ASSERT_TRUE(QFile::remove(LogDir().chopped(1)));
        ASSERT_TRUE(QDir().rename(away, LogDir()));
    };
    breakFolder();

    int ticks = 1;
    QString firstText;
    OnNextModal([&](QWidget* box) {
        firstText = qobject_cast<QMessageBox*>(box)->text();
        for (int minute = 0; minute < 3; ++minute) {
            Tick(20);
            ticks += 20;
            Checkpoint();  // waits for this box: no second one
            EXPECT_EQ(QApplication::activeModalWidget(), box);
        }
        EXPECT_EQ(Recorder().dayCycle()->captions().Total(), 3 * ticks);
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    Checkpoint();
    EXPECT_TRUE(firstText.startsWith(QStringLiteral("File could not be opened")));

    // Still broken: the Filename save after the box, and two more checkpoints, meet the same
    // failure and say so on standard error only. A save asked for then shows the failure again:
    // its box is the first since the one left open.
    QStringList boxesFrom;  // the step that was running when each box opened
    {
        QString running = QStringLiteral("checkpoint");
        EveryModal answer([&](QWidget* box) {
            boxesFrom << running;
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        for (int minute = 0; minute < 2; ++minute) {
            Tick(20);
            ticks += 20;
            Checkpoint();
        }
        running = QStringLiteral("save asked for");
        Recorder().SaveNow();
    }
    ASSERT_FALSE(boxesFrom.isEmpty());
    EXPECT_EQ(boxesFrom.count(QStringLiteral("save asked for")), boxesFrom.size())
        << boxesFrom.join(u',').toStdString();

    mendFolder();
    Tick();
    ++ticks;
    Checkpoint();
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 3 * ticks}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 3 * ticks}}));
    dlg->close();
}

TEST_F(MainWindowTest, SystemCommandCloseSavesAndStopsTheTimers) {
    auto dlg = Start();
    Tick();
    dlg->OnSysCommand(0xF060);
    EXPECT_TRUE(Recorder().stopped());
    EXPECT_FALSE(dlg->isVisible());
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 3}}));
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&Recorder()).isEmpty());
    Tick();  // a late timer event changes nothing
    EXPECT_EQ(Recorder().dayCycle()->captions().Total(), 3);
}

TEST_F(MainWindowTest, SigtermSavesAndClosesTheWindow) {
    auto dlg = Start();
    Tick(2);
    CExitSignalWatcher watcher;
    ASSERT_TRUE(watcher.active());
    QObject::connect(&watcher, &CExitSignalWatcher::exitRequested, &Recorder(),
                     &CRecorder::EndAtRequest);
    QSignalSpy requested(&watcher, &CExitSignalWatcher::exitRequested);
    std::raise(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return Recorder().stopped(); }));
    EXPECT_EQ(requested.value(0).value(0).toInt(), SIGTERM);
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 6}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 6}}));
}

TEST_F(MainWindowTest, LostDisplaySavesAtTheNextTick) {
    auto dlg = Start();
    Tick(2);
    m_bDisplayLost = true;
    Tick();
    EXPECT_TRUE(Recorder().stopped());
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 6}}));
}

// Qt's X11 layer ends the process with exit() right after this warning, unwinding nothing: the
// recorder saves and stops on the warning itself.
TEST_F(MainWindowTest, QtsWarningOfABrokenX11ConnectionSavesFirst) {
    auto dlg = Start();
    Recorder().SaveWhenTheProgramEnds(*qApp);
    Tick(2);
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_TRUE(Recorder().stopped());
    ExpectLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 6}}));
    ExpectLog("27_03_17", "Filename", *Table({{u"editor", 6}}));
}

// ---- The page, its clicks and its views ----

// Centres of the page's elements in view pixels, by id; the banner cell as "banner".
QMap<QString, QPoint> ElementCentres(CReportPage& page) {
    const QVariant rects = RunPageScript(page, QStringLiteral(R"((function () {
        const out = {};
        const centre = (e) => { const r = e.getBoundingClientRect();
                                return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; };
        for (const e of document.querySelectorAll('[id]')) out[e.id] = centre(e);
        out.banner = centre(document.querySelector('table.style13 td'));
        const first = document.querySelector('#CaptionOrderPane td');
        if (first) out.reportCell = centre(first);
        const title = document.querySelector('#TitlePane h2');
        if (title) out.titleText = centre(title);
        const pane = document.getElementById('CaptionOrderPane').getBoundingClientRect();
        out.captionPaneEdge = [Math.round(pane.right - 8), Math.round(pane.top + 4)];
        return out;
    })())"),
                                         kBridgeWorld);
    QMap<QString, QPoint> centres;
    const QVariantMap map = rects.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariantList xy = it.value().toList();
        centres[it.key()] = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
    }
    return centres;
}

QStringList PaneHtml(CReportPage& page) {
    return RunPageScript(page,
                         QStringLiteral("['TitlePane', 'CaptionOrderPane', 'FilenameOrderPane']"
                                        ".map((id) => document.getElementById(id).innerHTML)"),
                         kBridgeWorld)
        .toStringList();
}

void ClickAt(CVesmarDlg& dlg, QPoint where, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* target = dlg.view().browser()->focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, button, Qt::NoModifier, where);
}

QStringList Normalised(const ReportPanes& panes) {
    return {NormaliseInnerHtml(Q(panes.title)), NormaliseInnerHtml(Q(panes.captionHtml)),
            NormaliseInnerHtml(Q(panes.filenameHtml))};
}

TEST_F(MainWindowTest, PageIsTheReportPageAsWritten) {
    auto dlg = Start();
    const QVariant structure = RunPageScript(*dlg->view().page(), QStringLiteral(R"((function () {
        const rules = Array.from(document.styleSheets[0].cssRules).map((r) => r.cssText);
        const walk = (e) => e.tagName + (e.id ? '#' + e.id : '') + (e.className ? '.' + e.className : '') +
            (e.children.length ? '[' + Array.from(e.children).map(walk).join(',') + ']' : '');
        const cells = Array.from(document.querySelectorAll('table.style5 td')).map(
            (c) => [c.id, c.className, c.getAttribute('style'), c.textContent].join('|'));
        const banner = document.querySelector('table.style13 td');
        const panes = Array.from(document.querySelectorAll('div')).map(
            (d) => [d.id, d.className, d.getAttribute('style'), d.innerHTML].join('|'));
        return { rules: rules, body: walk(document.body), cells: cells, panes: panes,
                 banner: [banner.className, banner.getAttribute('style'), banner.textContent].join('|'),
                 sheets: document.styleSheets.length, scripts: document.scripts.length,
                 title: document.title };
    })())"),
                                             kBridgeWorld);
    const QVariantMap page = structure.toMap();
    EXPECT_EQ(page.value("sheets").toInt(), 1);
    EXPECT_EQ(page.value("scripts").toInt(), 0);
    EXPECT_EQ(page.value("title").toString(), QString());
    EXPECT_EQ(
        page.value("rules").toStringList(),
        QStringList({
            ".style2 { text-align: center; font-size: small; width: 800px; font-family: Arial; }",
            ".style5 { width: 800px; height: 30px; color: rgb(255, 255, 255); font-family: "
            "\"Arial Black\"; background-color: rgb(0, 153, 51); font-size: x-small; }",
            ".style6 { width: 148px; text-align: center; background-color: rgb(0, 153, 51); }",
            ".style7 { text-align: center; background-color: rgb(0, 153, 51); }",
            ".style8 { text-align: center; width: 165px; background-color: rgb(0, 153, 51); }",
            ".style10 { text-align: center; width: 252px; background-color: rgb(0, 153, 51); }",
            ".style11 { text-align: center; width: 180px; background-color: rgb(0, 153, 51); }",
            ".style12 { border-style: solid; border-width: 1px; }",
            ".style13 { border-width: 0px; width: 800px; height: 30px; color: rgb(255, 255, 255); "
            "font-family: \"Arial Black\"; background-color: rgb(0, 153, 51); font-size: x-small; "
            "}",
            "#CaptionOrderPane td, #FilenameOrderPane td { overflow-wrap: anywhere; }",
        }));
    EXPECT_EQ(
        page.value("body").toString(),
        QStringLiteral("BODY#CVesmarDlg[CENTER[TABLE.style13[TBODY[TR[TD.style12]]],"
                       "TABLE.style5[TBODY[TR[TD#dayStat.style6,TD#weekStat.style8,"
                       "TD#sevenDaysStat.style11,TD#monthStat.style10,TD#option.style7]]]],BR,"
                       "CENTER[DIV#TitlePane.style2,DIV#CaptionOrderPane.style2,HR,BR,"
                       "DIV#FilenameOrderPane.style2]]"));
    const QString cellStyle = QStringLiteral("width: 160px; cursor:pointer;");
    EXPECT_EQ(page.value("cells").toStringList(),
              QStringList({"dayStat|style6|" + cellStyle + "|Today statistics",
                           "weekStat|style8|" + cellStyle + "|This week statistics",
                           "sevenDaysStat|style11|" + cellStyle + "|7 days statistics",
                           "monthStat|style10|" + cellStyle + "|This month statistics",
                           "option|style7|" + cellStyle + "|Option"}));
    EXPECT_EQ(
        page.value("banner").toString(),
        QStringLiteral("style12|text-align: center; color: #FFFFFF; font-family: 'Arial Black'; "
                       "font-weight: 700; font-size: large; background-color: #46B616|"
                       "Logging Your Computer Activities"));
    EXPECT_EQ(
        page.value("panes").toStringList(),
        QStringList({"TitlePane|style2|width: 1024px|", "CaptionOrderPane|style2|width: 1024px|",
                     "FilenameOrderPane|style2|width: 1024px|"}));
}

TEST_F(MainWindowTest, EachCellDispatchesToItsViewWithTheReportsTexts) {
    // Earlier days of the month, of the last week and of this week, so the four views differ.
    WriteLog("27_03_02", "Caption", *Table({{u"Month report", 3600}}));
    WriteLog("27_03_02", "Filename", *Table({{u"office", 3600}}));
    WriteLog("27_03_11", "Caption", *Table({{u"Seven days ago", 600}}));
    WriteLog("27_03_11", "Filename", *Table({{u"xterm", 600}}));
    WriteLog("27_03_15", "Caption", *Table({{u"Monday & <tags>", 120}, {u"Terminal", 60}}));
    WriteLog("27_03_15", "Filename", *Table({{u"xterm", 180}}));
    auto dlg = Start();
    Tick(2);
    m_windows.foreground = kTerminal;
    Tick();
    const QMap<QString, QPoint> at = ElementCentres(*dlg->view().page());

    CLogLocation location(Recorder().logDir(), m_clock);
    FakeMessageSink quiet;
    CDailyLogFiles logFiles(m_files, quiet);
    struct Case {
        const char* cell;
        const char* title;
        std::optional<Period> period;  // nothing: today's view
    };
    const Case cases[] = {
        {"dayStat", "<h2>Logging time of 2027-3-17 is 0 min</h2>", std::nullopt},
        {"weekStat", "<h2>Logging time from 2027-3-14 to 2027-3-17 is 3 min</h2>", Period::kWeek},
        {"sevenDaysStat", "<h2>Logging time from 2027-3-10 to 2027-3-17 is 13 min</h2>",
         Period::kSevenDays},
        {"monthStat", "<h2>Logging time from 2027-3-1 to 2027-3-17 is 1 hour 13 min</h2>",
         Period::kMonth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        ClickAt(*dlg, at.value(c.cell));
        ASSERT_TRUE(WaitUntil([&] { return PaneHtml(*dlg->view().page()).value(0) == c.title; }))
            << PaneHtml(*dlg->view().page()).value(0).toStdString();
        const ReportPanes expected =
            c.period ? RenderPeriodView(*c.period, Recorder().dayCycle()->current(), m_clock,
                                        location, logFiles)
                     : RenderTodayView(Recorder().dayCycle()->captions(),
                                       Recorder().dayCycle()->filenames(),
                                       Recorder().dayCycle()->current(), m_clock);
        const QStringList shown = PaneHtml(*dlg->view().page());
        EXPECT_EQ(shown, Normalised(expected));
        EXPECT_TRUE(shown.value(1).contains(QStringLiteral("Terminal")));
        if (c.period) {
            // A period view saved the live tables first.
            ExpectLog("27_03_17", "Caption",
                      *Table({{u"Editor - notes.txt", 6}, {u"Terminal", 3}}));
        }
    }
    // The charts came from the program's own scheme and were drawn.
    EXPECT_TRUE(WaitUntil([&] {
        return RunPageScript(
                   *dlg->view().page(),
                   QStringLiteral("Array.from(document.images).every((i) => i.complete && "
                                  "i.naturalWidth > 0) && document.images.length === 2"),
                   kBridgeWorld)
            .toBool();
    }));

    // The option cell opens the options dialog and leaves the panes alone.
    const QStringList before = PaneHtml(*dlg->view().page());
    bool opened = false;
    OnNextModal(
        [](QWidget* modal) {
            EXPECT_NE(qobject_cast<COptionDialog*>(modal), nullptr);
            modal->close();
        },
        &opened);
    ClickAt(*dlg, at.value("option"));
    EXPECT_TRUE(WaitUntil([&] { return opened; }));
    EXPECT_EQ(PaneHtml(*dlg->view().page()), before);
}

TEST_F(MainWindowTest, ChartGetsTheQueryTheReportWrote) {
    // The engine and QUrl read '|' and "%7C" alike; the labels must still be the report's.
    WriteLog("27_03_17", "Caption",
             *Table({{u"Pull requests | Site", 300},
                     {u"Encoded %7C bar", 240},
                     {u"100% done", 180},
                     {u"Tom & Jerry", 120}}));
    WriteLog("27_03_17", "Filename", *Table({{u"browser|x", 840}}));
    auto dlg = Start();
    QStringList drawn;
    QObject::connect(dlg->view().schemeHandler(), &CVesmarSchemeHandler::chartDrawn,
                     [&](const QString& query) { drawn << query; });
    dlg->OnDayStat(CPageElement{QStringLiteral("dayStat")});

    const ReportModel report =
        TodayReport(Recorder().dayCycle()->captions(), Recorder().dayCycle()->filenames(),
                    Recorder().dayCycle()->current(), m_clock);
    QStringList written;
    for (const ReportTableData* table : {&report.captions, &report.filenames})
        written << Q(PieChartQuery(table->slices));
    ASSERT_TRUE(WaitUntil([&] { return drawn.size() >= 2; }));
    drawn.sort();
    written.sort();
    EXPECT_EQ(drawn, written);

    const auto captionChart = ParseChartQuery(written.value(1).toStdString());
    ASSERT_TRUE(std::holds_alternative<ChartRequest>(captionChart));
    EXPECT_EQ(std::get<ChartRequest>(captionChart).labels,
              (std::vector<std::u16string>{u"Pull requests | Site(5 min)", u"Encoded | bar(4 min)",
                                           u"100% done(3 min)", u"Tom & Jerry(2 min)"}));
    const auto filenameChart = ParseChartQuery(written.value(0).toStdString());
    ASSERT_TRUE(std::holds_alternative<ChartRequest>(filenameChart));
    EXPECT_EQ(std::get<ChartRequest>(filenameChart).labels,
              std::vector<std::u16string>{u"browser|x(14 min)"});
}

TEST_F(MainWindowTest, LongKeyWrapsInsideItsCellAndTheTableKeepsItsWidth) {
    // A 511-unit caption without a break opportunity, as a URL title can be.
    WriteLog("27_03_17", "Caption",
             *Table({{std::u16string(511, u'w'), 60}, {u"short caption", 30}}));
    auto dlg = Start();
    dlg->OnDayStat(CPageElement{QStringLiteral("dayStat")});
    ASSERT_TRUE(WaitUntil([&] { return !PaneHtml(*dlg->view().page()).value(1).isEmpty(); }));
    const QVariantMap sizes = RunPageScript(*dlg->view().page(), QStringLiteral(R"((function () {
        const table = document.querySelector('#CaptionOrderPane table');
        const height = (row) => table.rows[row].getBoundingClientRect().height;
        return { table: table.getBoundingClientRect().width,
                 timeColumn: getComputedStyle(table.rows[0].cells[0]).width,
                 longRowHeight: height(0), shortRowHeight: height(1),
                 pageWidth: document.documentElement.scrollWidth, viewWidth: window.innerWidth };
    })())"),
                                            kBridgeWorld)
                                  .toMap();
    EXPECT_EQ(sizes.value("table").toDouble(), 700.0);
    EXPECT_EQ(sizes.value("timeColumn").toString(), QStringLiteral("100px"));
    EXPECT_GT(sizes.value("longRowHeight").toDouble(),
              3 * sizes.value("shortRowHeight").toDouble());
    EXPECT_LE(sizes.value("pageWidth").toInt(), sizes.value("viewWidth").toInt());
}

TEST_F(MainWindowTest, BigViewComesInStepsAndLeavingItRebuildsThePage) {
    // 1,500 captions and programs: more rows than the first step, more HTML than a big view.
    CUsageTable captions, programs;
    for (int i = 0; i < 1500; ++i) {
        const std::u16string number = QString::number(10000 + i).toStdU16String();
        captions.Add(u"Caption " + number + u" - Document - Some Editor Program", 3 * (i % 97 + 1));
        programs.Add(u"program-" + number, 3 * (i % 89 + 1));
    }
    WriteLog("27_03_16", "Caption", captions);
    WriteLog("27_03_16", "Filename", programs);
    auto dlg = Start();
    dlg->OnPeriodStat(CPageElement{QStringLiteral("monthStat")});
    EXPECT_TRUE(dlg->view().rowsPending());

    CLogLocation location(Recorder().logDir(), m_clock);
    FakeMessageSink quiet;
    CDailyLogFiles logFiles(m_files, quiet);
    const QStringList month = Normalised(RenderPeriodView(
        Period::kMonth, Recorder().dayCycle()->current(), m_clock, location, logFiles));
    EXPECT_TRUE(WaitUntil([&] { return !dlg->view().rowsPending(); }, 60000));
    EXPECT_EQ(PaneHtml(*dlg->view().page()), month);

    // Today after the month: a new page, showing exactly the Today view.
    const CReportPage* monthPage = dlg->view().page();
    dlg->OnDayStat(CPageElement{QStringLiteral("dayStat")});
    EXPECT_NE(dlg->view().page(), monthPage);
    const QStringList today = Normalised(
        RenderTodayView(Recorder().dayCycle()->captions(), Recorder().dayCycle()->filenames(),
                        Recorder().dayCycle()->current(), m_clock));
    EXPECT_TRUE(WaitUntil([&] { return PaneHtml(*dlg->view().page()) == today; }));
}

TEST_F(MainWindowTest, StartedMinimisedMakesNoPageUntilShown) {
    // As at login: the window starts minimised and most days is never opened.
    const CVesmarServices services = Services(m_messages);
    m_pRecorder = std::make_unique<CRecorder>(services);
    m_pRecorder->installEventFilter(&m_timerEventsHeld);
    auto dlg = std::make_unique<CVesmarDlg>(services, *m_pRecorder);
    m_pRecorder->SaveWhenClosed(*dlg);
    dlg->OnInitDialog();
    m_pRecorder->Start();
    dlg->showMinimized();
    QTest::qWait(500);
    EXPECT_EQ(dlg->view().browser(), nullptr);
    EXPECT_EQ(dlg->view().page(), nullptr);
    Tick();                                                   // recording goes on without a page
    dlg->OnDayStat(CPageElement{QStringLiteral("dayStat")});  // kept for when the page comes
    const QStringList today = Normalised(
        RenderTodayView(Recorder().dayCycle()->captions(), Recorder().dayCycle()->filenames(),
                        Recorder().dayCycle()->current(), m_clock));

    QSignalSpy ready(&dlg->view(), &CReportView::pageReady);
    dlg->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return dlg->view().page() != nullptr && ready.count() > 0; }))
        << "the page did not load once the window was shown";
    EXPECT_TRUE(WaitUntil([&] { return PaneHtml(*dlg->view().page()) == today; }));
}

TEST_F(MainWindowTest, MinimisedWindowDropsItsPageAndGetsTheViewBack) {
    WriteLog("27_03_17", "Caption", *Table({{u"Editor - notes.txt", 600}, {u"a | b", 60}}));
    auto dlg = Start();
    dlg->view().SetPageDiscardDelay(200);
    dlg->OnDayStat(CPageElement{QStringLiteral("dayStat")});
    ASSERT_TRUE(WaitUntil([&] { return !PaneHtml(*dlg->view().page()).value(0).isEmpty(); }));
    const QStringList shown = PaneHtml(*dlg->view().page());

    dlg->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return dlg->view().page() == nullptr; }));
    Tick();  // recording goes on without a page
    QSignalSpy ready(&dlg->view(), &CReportView::pageReady);
    dlg->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return dlg->view().page() != nullptr && ready.count() > 0; }));
    EXPECT_TRUE(WaitUntil([&] { return PaneHtml(*dlg->view().page()) == shown; }));
}

TEST_F(MainWindowTest, BannerAndPanesDispatchNothing) {
    auto dlg = Start();
    Tick();
    ClickAt(*dlg, ElementCentres(*dlg->view().page()).value("dayStat"));
    ASSERT_TRUE(WaitUntil([&] { return !PaneHtml(*dlg->view().page()).value(0).isEmpty(); }));
    const QStringList shown = PaneHtml(*dlg->view().page());
    Tick(40);  // a new today view would now read 2 min
    QFile::remove(LogFile("27_03_17", "Caption"));

    auto* bridge = dlg->findChild<CPageBridge*>();
    ASSERT_NE(bridge, nullptr);
    QSignalSpy clicks(bridge, &CPageBridge::documentClicked);
    const QMap<QString, QPoint> at = ElementCentres(*dlg->view().page());
    // The edge of a pane lies beside its 700-pixel table: there the pane itself is clicked.
    for (const char* where : {"banner", "titleText", "TitlePane", "reportCell", "captionPaneEdge",
                              "FilenameOrderPane"}) {
        ASSERT_TRUE(at.contains(where)) << where;
        ClickAt(*dlg, at.value(where));
    }
    ASSERT_TRUE(WaitUntil([&] { return clicks.count() == 6; }));
    QStringList sources;
    for (const QList<QVariant>& click : clicks) sources << click.value(0).toString();
    EXPECT_TRUE(sources.contains(QStringLiteral("CaptionOrderPane")))
        << sources.join(u',').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(PaneHtml(*dlg->view().page()), shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(QFile::exists(LogFile("27_03_17", "Caption")));  // no period view ran
}

TEST_F(MainWindowTest, PageStaysOnTheReport) {
    auto dlg = Start();
    // Each attempt would succeed if it were let through: the target is served by the program.
    const QUrl elsewhere(QStringLiteral("vesmar://charts/chart?chs=10x10"));
    const QString link =
        QStringLiteral("<a id=\"away\" href=\"%1\">away</a>").arg(elsewhere.toString());
    for (const char* attempt : {"link", "reload", "typed"}) {
        SCOPED_TRACE(attempt);
        dlg->view().SetElementHtml(QStringLiteral("TitlePane"), link);
        ASSERT_TRUE(
            WaitUntil([&] { return ElementCentres(*dlg->view().page()).contains("away"); }));
        const QStringList shown = PaneHtml(*dlg->view().page());
        const std::string how = attempt;
        // Refused or not, the navigation ends with the page's load finishing.
        QSignalSpy finished(dlg->view().page(), &QWebEnginePage::loadFinished);
        if (how == "link") ClickAt(*dlg, ElementCentres(*dlg->view().page()).value("away"));
        if (how == "reload") dlg->view().page()->triggerAction(QWebEnginePage::Reload);
        if (how == "typed") dlg->view().page()->setUrl(elsewhere);
        ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(dlg->view().page()->url(), PageUrl());
        EXPECT_EQ(PaneHtml(*dlg->view().page()), shown);
    }
}

// ---- Dialogs ----

TEST_F(MainWindowTest, OptionsKeepTheirFlagsOnlyThroughOk) {
    auto dlg = Start();
    const QPoint option = ElementCentres(*dlg->view().page()).value("option");
    struct Case {
        const char* end;
        bool kept;
    };
    const Case cases[] = {{"cancel", false}, {"escape", false}, {"close", false}, {"ok", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        bool shownClear = false;
        bool ran = false;
        const std::string end = c.end;
        OnNextModal(
            [&shownClear, end](QWidget* modal) {
                auto* options = qobject_cast<COptionDialog*>(modal);
                ASSERT_NE(options, nullptr);
                EXPECT_EQ(options->windowTitle(), QStringLiteral("Option"));
                EXPECT_EQ(options->lunchBox()->text(), QStringLiteral("점심시간도 로깅 사용"));
                EXPECT_EQ(options->offHoursBox()->text(),
                          QStringLiteral("9시이전 18시 이후에도 로깅 사용"));
                EXPECT_EQ(options->weekendBox()->text(),
                          QStringLiteral("주말(토, 일) 도 로깅 사용"));
                shownClear = !options->lunchBox()->isChecked() &&
                             !options->offHoursBox()->isChecked() &&
                             !options->weekendBox()->isChecked();
                QTest::mouseClick(options->lunchBox(), Qt::LeftButton);
                QTest::mouseClick(options->weekendBox(), Qt::LeftButton);
                if (end == "ok") QTest::mouseClick(options->okButton(), Qt::LeftButton);
                if (end == "cancel") QTest::mouseClick(options->cancelButton(), Qt::LeftButton);
                if (end == "escape") QTest::keyClick(options, Qt::Key_Escape);
                if (end == "close") options->close();
            },
            &ran);
        ClickAt(*dlg, option);
        ASSERT_TRUE(WaitUntil([&] { return ran && QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(shownClear);
        EXPECT_EQ(dlg->m_bLogLunch, c.kept);
        EXPECT_FALSE(dlg->m_bLogOffHours);
        EXPECT_EQ(dlg->m_bLogWeekend, c.kept);
    }
    // The next opening shows the flags that OK kept.
    bool shownChecked = false;
    bool ran = false;
    OnNextModal(
        [&shownChecked](QWidget* modal) {
            auto* options = qobject_cast<COptionDialog*>(modal);
            shownChecked = options->lunchBox()->isChecked() &&
                           !options->offHoursBox()->isChecked() &&
                           options->weekendBox()->isChecked();
            options->reject();
        },
        &ran);
    ClickAt(*dlg, option);
    ASSERT_TRUE(WaitUntil([&] { return ran; }));
    EXPECT_TRUE(shownChecked);
}

TEST_F(MainWindowTest, AboutOpensFromCommandsInItsRange) {
    auto dlg = Start();
    struct Case {
        unsigned command;
        bool opens;
    };
    // The last case, 0x0010 again, is the point by which a box of the command outside the range
    // before it would have opened.
    const Case cases[] = {
        {0x0010, true}, {0x0011, true}, {0x001F, true}, {0x0020, false}, {0x0010, true}};
    std::vector<unsigned> opened;  // the command that was running when each box opened
    std::vector<unsigned> expected;
    QStringList texts;
    {
        unsigned running = 0;
        EveryModal answer([&](QWidget* modal) {
            opened.push_back(running);
            auto* about = qobject_cast<CAboutDlg*>(modal);
            ASSERT_NE(about, nullptr);
            texts << about->windowTitle() + u'/' + about->versionLabel()->text();
            QTest::mouseClick(about->okButton(), Qt::LeftButton);
        });
        for (const Case& c : cases) {
            running = c.command;
            dlg->OnSysCommand(c.command);
            if (c.opens) expected.push_back(c.command);
        }
    }
    EXPECT_EQ(opened, expected);
    for (const QString& text : texts) {
        EXPECT_EQ(text, QStringLiteral("About Vesmar/Vesmar, Version 1.0"));
    }
    EXPECT_FALSE(Recorder().stopped());
}

// The page's faces: Arial resolves to a font with its metrics (the package depends on one), and
// "Arial Black", which has no such twin on Linux, falls back to that same face rather than to
// the engine's default serif. Widths of the same text in each face tell which face was used.
TEST_F(MainWindowTest, PageFacesHaveArialMetrics) {
    auto dlg = Start();
    const QVariantMap widths = RunPageScript(*dlg->view().page(), QStringLiteral(R"((function () {
            const width = (family, weight) => {
                const span = document.createElement('span');
                span.style.fontFamily = family;
                span.style.fontWeight = weight;
                span.style.fontSize = '40px';
                span.style.whiteSpace = 'nowrap';
                span.textContent = 'Logging Your Computer Activities 0123456789';
                document.body.appendChild(span);
                const w = span.getBoundingClientRect().width;
                span.remove();
                return w;
            };
            return { arial: width('Arial', 400), liberation: width('Liberation Sans', 400),
                     black: width('"Arial Black"', 700), arialBold: width('Arial', 700),
                     serif: width('serif', 700) };
        })())"),
                                             kBridgeWorld)
                                   .toMap();
    ASSERT_FALSE(widths.isEmpty());
    const auto width = [&](const char* face) {
        return widths.value(QString::fromLatin1(face)).toDouble();
    };
    EXPECT_EQ(width("arial"), width("liberation"));
    EXPECT_EQ(width("black"), width("arialBold"));
    EXPECT_NE(width("black"), width("serif"));
}

TEST_F(MainWindowTest, PageIsDrawnInSoftwareWithNoGlDriverLoaded) {
    auto dlg = Start();
    dlg->OnDayStat(CPageElement{QStringLiteral("dayStat")});
    ASSERT_TRUE(WaitUntil([&] { return !PaneHtml(*dlg->view().page()).value(0).isEmpty(); }));
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    // Drawn all the same: the banner's colours and the table's text reach the window.
    QSet<QRgb> colours;
    EXPECT_TRUE(WaitUntil([&] {
        const QImage shot = dlg->grab().toImage();
        colours.clear();
        for (int y = 0; y < shot.height(); y += 3) {
            for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
        }
        return colours.size() > 8;
    })) << colours.size()
        << " colours";
    const QByteArray maps = ReadFileBytes(QStringLiteral("/proc/self/maps"));
    ASSERT_FALSE(maps.isEmpty());
    for (const char* driver : {"_dri.so", "libLLVM", "libGLX_mesa", "libEGL_mesa", "nvidia"}) {
        EXPECT_FALSE(maps.contains(driver)) << driver;
    }
    // Set for Qt's start only: programs started from the window do not inherit them.
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"));
}

// "Start at login" is the autostart entry: the item makes and removes it, and its check mark
// follows the file each time the menu opens, also when the file was made or removed by hand.
TEST_F(MainWindowTest, StartAtLoginFollowsTheAutostartEntry) {
    const QString config = m_home.path() + QStringLiteral("/config");
    const testing::ScopedEnvironment xdgConfig("XDG_CONFIG_HOME", config.toLocal8Bit().constData());
    const QString entry = config + QStringLiteral("/autostart/vesmar.desktop");
    ASSERT_EQ(QString::fromStdString(XdgAutostart::EntryPath()), entry);
    auto dlg = Start();
    QAction* item = dlg->windowMenu().startAtLoginAction();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Start at &login"));
    EXPECT_TRUE(dlg->windowMenu().menu()->actions().contains(item));

    // Opens the window menu as the user does and says whether the item shows checked.
    const auto checkedInMenu = [&]() -> bool {
        ClickAt(*dlg, QPoint(400, 300), Qt::RightButton);
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
        const bool checked = item->isChecked();
        dlg->windowMenu().menu()->close();
        EXPECT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        return checked;
    };

    EXPECT_FALSE(checkedInMenu());  // off until the user turns it on
    EXPECT_FALSE(QFile::exists(entry));

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    const QString text = QString::fromUtf8(ReadFileBytes(entry));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("\nExec=\"%1\" --minimized\n").arg(QCoreApplication::applicationFilePath())))
        << text.toStdString();
    EXPECT_TRUE(checkedInMenu());

    ASSERT_TRUE(QFile::remove(entry));  // by hand
    EXPECT_FALSE(checkedInMenu());
    {
        QFile byHand(entry);
        ASSERT_TRUE(byHand.open(QIODevice::WriteOnly));
        byHand.write("[Desktop Entry]\nType=Application\nName=Vesmar\nExec=vesmar\n");
    }
    EXPECT_TRUE(checkedInMenu());

    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(checkedInMenu());
    EXPECT_TRUE(m_messages.messages.empty());

    // A file where the autostart folder should be: the user is told, the mark stays off.
    ASSERT_TRUE(QDir(config).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile blocker(config + QStringLiteral("/autostart"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_NE(m_messages.messages[0].find(u"autostart"), std::u16string::npos);
}

TEST_F(MainWindowTest, WindowMenuOffersAboutInsteadOfTheBrowserMenu) {
    auto dlg = Start();
    ClickAt(*dlg, QPoint(400, 300), Qt::RightButton);
    ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(menu, dlg->windowMenu().menu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
    QAction* about = actions.last();
    EXPECT_EQ(about->text(), QStringLiteral("&About Vesmar..."));
    EXPECT_EQ(about->data().toUInt(), 0x0010u);

    bool ran = false;
    OnNextModal(
        [](QWidget* modal) {
            EXPECT_NE(qobject_cast<CAboutDlg*>(modal), nullptr);
            QTest::keyClick(modal, Qt::Key_Escape);
        },
        &ran);
    about->trigger();
    EXPECT_TRUE(ran);
    menu->close();
}

}  // namespace
}  // namespace vesmar
