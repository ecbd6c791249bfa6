// The KWin backend against a fake KWin on a private dbus-daemon: loading and starting the script
// on Plasma 5 and Plasma 6, removing a copy a crashed run left behind, the calls it believes and
// those it ignores, and KWin going away.
#include "platform/kde/KWinWindowSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

#include "tests/storage/ScopedEnvironment.h"

namespace vesmar {
namespace {

// What the fake KWin was asked, shared with the test thread.
struct KWinLog {
    QMutex mutex;
    QStringList calls;  // "load <plugin>", "unload <plugin>", "run <path>"
    QString loadedFile;
    std::atomic<int> refusals{0};     // loadScript answers -1 this many more times
    std::atomic<bool> silent{false};  // started scripts never report

    void Add(const QString& call) {
        QMutexLocker lock(&mutex);
        calls << call;
    }
    QStringList Calls() {
        QMutexLocker lock(&mutex);
        return calls;
    }
};

QStringList CallArguments(const QString& token, const QString& caption, const QString& pid,
                          const QString& x11, const QString& id) {
    return {token, caption, pid, x11, id};
}

// Calls the backend as the script does.
void CallBackend(QDBusConnection& bus, const QStringList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kVesmarBusName), QLatin1String(kKWinReceiverPath),
        QLatin1String(kKWinReceiverInterface), QStringLiteral("ActiveWindow"));
    QVariantList args;
    for (const QString& a : arguments) args << a;
    call.setArguments(args);
    bus.call(call, QDBus::NoBlock);
}

// A loaded script: when run, it reports at once with the token in its file, as the real one.
class FakeScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
  public:
    FakeScript(KWinLog& log, QDBusConnection bus, QString path, QString file)
        : m_log(log), m_bus(std::move(bus)), m_path(std::move(path)), m_file(std::move(file)) {}
  public Q_SLOTS:
    Q_SCRIPTABLE void run() {
        m_log.Add(QStringLiteral("run ") + m_path);
        if (m_log.silent) return;
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly)) return;
        const auto match = QRegularExpression(QStringLiteral("var token = \"(\\w+)\""))
                               .match(QString::fromUtf8(file.readAll()));
        CallBackend(m_bus,
                    CallArguments(match.captured(1), QStringLiteral("Started"), QStringLiteral("1"),
                                  QStringLiteral("0"), QStringLiteral("{start}")));
    }

  private:
    KWinLog& m_log;
    QDBusConnection m_bus;
    QString m_path;
    QString m_file;
};

// org.kde.kwin.Scripting as KWin 5.27 and 6 behave: a new script's id is the number of scripts
// loaded, and its object sits where Plasma 5 or Plasma 6 puts it (unless that path is taken).
class FakeScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
  public:
    FakeScripting(KWinLog& log, QDBusConnection bus, bool plasma6)
        : m_log(log), m_bus(std::move(bus)), m_bPlasma6(plasma6) {}
  public Q_SLOTS:
    Q_SCRIPTABLE int loadScript(const QString& file, const QString& plugin) {
        m_log.Add(QStringLiteral("load ") + plugin);
        if (m_scripts.contains(plugin)) return -1;
        if (m_log.refusals > 0) {
            --m_log.refusals;
            return -1;
        }
        {
            QMutexLocker lock(&m_log.mutex);
            m_log.loadedFile = file;
        }
        const int id = int(m_scripts.size());
        const QString path = m_bPlasma6 ? QStringLiteral("/Scripting/Script%1").arg(id)
                                        : QStringLiteral("/%1").arg(id);
        auto* script = new FakeScript(m_log, m_bus, path, file);
        script->setParent(this);
        m_scripts.insert(plugin, script);
        m_bus.registerObject(path, script, QDBusConnection::ExportScriptableSlots);
        return id;
    }
    Q_SCRIPTABLE bool unloadScript(const QString& plugin) {
        m_log.Add(QStringLiteral("unload ") + plugin);
        // Destroying the object takes it off the bus, where it was offered at all.
        delete m_scripts.take(plugin);
        return true;
    }
    Q_SCRIPTABLE bool isScriptLoaded(const QString& plugin) { return m_scripts.contains(plugin); }

  private:
    KWinLog& m_log;
    QDBusConnection m_bus;
    bool m_bPlasma6;
    QMap<QString, FakeScript*> m_scripts;
};

// Answers org.kde.KWin on its own connection and thread, as KWin would from its own process.
class FakeKWin {
  public:
    FakeKWin(const QString& address, bool plasma6)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake-kwin"))) {
        m_thread.start();
        m_scripting = new FakeScripting(log, m_bus, plasma6);
        m_scripting->moveToThread(&m_thread);
        m_bus.registerObject(QStringLiteral("/Scripting"), m_scripting,
                             QDBusConnection::ExportScriptableSlots);
        m_bus.registerService(QStringLiteral("org.kde.KWin"));
    }
    ~FakeKWin() {
        Leave();
        QMetaObject::invokeMethod(
            m_scripting, [s = m_scripting] { delete s; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
    }
    void Leave() { m_bus.unregisterService(QStringLiteral("org.kde.KWin")); }

    // Another program's script, loaded or unloaded directly.
    void Load(const QString& plugin) {
        QMetaObject::invokeMethod(
            m_scripting, [this, plugin] { m_scripting->loadScript(QStringLiteral("x"), plugin); },
            Qt::BlockingQueuedConnection);
    }
    void Unload(const QString& plugin) {
        QMetaObject::invokeMethod(
            m_scripting, [this, plugin] { m_scripting->unloadScript(plugin); },
            Qt::BlockingQueuedConnection);
    }

    // Calls the backend from KWin's connection.
    void Report(const QStringList& arguments) { CallBackend(m_bus, arguments); }

    KWinLog log;

  private:
    QDBusConnection m_bus;
    QThread m_thread;
    FakeScripting* m_scripting = nullptr;
};

// Runs the event loop until done() or two seconds have passed.
template <typename Done>
bool EventuallyTrue(Done done) {
    const QDeadlineTimer deadline(2000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class KWinWindowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is missing";
        ASSERT_TRUE(EventuallyTrue([this] { return m_daemon.canReadLine(); }));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("vesmar")));
        ASSERT_TRUE(m_bus->isConnected());
    }
    void TearDown() override {
        m_backend.reset();
        m_kwin.reset();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("vesmar"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    bool StartBackend(bool plasma6, std::string& why) {
        m_kwin = std::make_unique<FakeKWin>(m_address, plasma6);
        KWinWindowSystem::Options options;
        options.scriptFolder = m_folder.path();
        options.x11Process = [this](std::uint32_t window) -> std::optional<ProcessId> {
            m_x11Asked.push_back(window);
            if (window == 0x400000) return 777;
            return std::nullopt;
        };
        options.loadWaitMs = 400;
        options.firstReportWaitMs = 2000;
        m_backend = std::make_unique<KWinWindowSystem>(*m_bus, std::move(options));
        return m_backend->Start(why);
    }

    // Starts the backend against the fake KWin already made.
    bool StartOn(std::string& why, int loadWaitMs, int firstReportWaitMs = 2000) {
        KWinWindowSystem::Options options;
        options.scriptFolder = m_folder.path();
        options.loadWaitMs = loadWaitMs;
        options.firstReportWaitMs = firstReportWaitMs;
        m_backend = std::make_unique<KWinWindowSystem>(*m_bus, std::move(options));
        return m_backend->Start(why);
    }

    QStringList Report(const QString& caption, const QString& pid, const QString& x11,
                       const QString& id) {
        return {m_backend->token(), caption, pid, x11, id};
    }

    QProcess m_daemon;
    QString m_address;
    QTemporaryDir m_folder;
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<FakeKWin> m_kwin;
    std::unique_ptr<KWinWindowSystem> m_backend;
    std::vector<std::uint32_t> m_x11Asked;
};

TEST_F(KWinWindowSystemTest, RunsTheScriptWherePlasma5Or6PutsIt) {
    for (bool plasma6 : {false, true}) {
        std::string why;
        ASSERT_TRUE(StartBackend(plasma6, why)) << why;
        const QString path = plasma6 ? QStringLiteral("/Scripting/Script0") : QStringLiteral("/0");
        EXPECT_EQ(m_backend->scriptObject(), path);
        EXPECT_EQ(m_kwin->log.Calls(), (QStringList{QStringLiteral("unload vesmar-active-window"),
                                                    QStringLiteral("unload vesmar-active-window-2"),
                                                    QStringLiteral("unload vesmar-active-window-3"),
                                                    QStringLiteral("unload vesmar-active-window-4"),
                                                    QStringLiteral("load vesmar-active-window"),
                                                    QStringLiteral("run ") + path}));
        // Start returns once the script has reported.
        EXPECT_EQ(m_backend->Caption(m_backend->ForegroundWindow()), u"Started");

        // KWin loads the file this run wrote, with this run's token and nothing left to fill in.
        QFile file(m_kwin->log.loadedFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(
            text.contains(QStringLiteral("\"") + m_backend->token() + QStringLiteral("\"")));
        EXPECT_FALSE(text.contains(QStringLiteral("@VESMAR_")));
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());

        // Ending unloads the script and removes its file.
        const QString scriptFile = m_backend->scriptFile();
        m_backend.reset();
        EXPECT_EQ(m_kwin->log.Calls().last(), QStringLiteral("unload vesmar-active-window"));
        EXPECT_FALSE(QFile::exists(scriptFile));
        m_kwin.reset();
    }
}

TEST_F(KWinWindowSystemTest, ReplacesTheCopyACrashedRunLeft) {
    m_kwin = std::make_unique<FakeKWin>(m_address, false);
    m_kwin->Load(QStringLiteral("vesmar-active-window"));
    // KWin refuses the plugin name for a moment after the copy is unloaded.
    m_kwin->log.refusals = 2;
    std::string why;
    ASSERT_TRUE(StartOn(why, 2000)) << why;
    const QStringList calls = m_kwin->log.Calls();
    EXPECT_LT(calls.indexOf(QStringLiteral("unload vesmar-active-window")),
              calls.lastIndexOf(QStringLiteral("load vesmar-active-window")));
    EXPECT_EQ(calls.count(QStringLiteral("load vesmar-active-window")), 4) << "1 + 2 refused + 1";
    EXPECT_EQ(m_backend->scriptObject(), QStringLiteral("/0"));
    EXPECT_EQ(calls.last(), QStringLiteral("run /0"));
}

// Another program loaded two scripts and unloaded the first: KWin numbers the next script 1,
// which the other script still uses. That number is never run; a second copy gets 2.
TEST_F(KWinWindowSystemTest, SkipsAScriptNumberInUse) {
    m_kwin = std::make_unique<FakeKWin>(m_address, false);
    m_kwin->Load(QStringLiteral("first"));
    m_kwin->Load(QStringLiteral("other"));
    m_kwin->Unload(QStringLiteral("first"));
    std::string why;
    ASSERT_TRUE(StartOn(why, 400)) << why;
    EXPECT_EQ(m_backend->scriptObject(), QStringLiteral("/2"));
    const QStringList calls = m_kwin->log.Calls();
    EXPECT_FALSE(calls.contains(QStringLiteral("run /1"))) << calls.join(u',').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("load vesmar-active-window-2")));

    // Both copies go when it ends.
    m_backend.reset();
    EXPECT_EQ(m_kwin->log.Calls().mid(calls.size()),
              (QStringList{QStringLiteral("unload vesmar-active-window"),
                           QStringLiteral("unload vesmar-active-window-2")}));
}

TEST_F(KWinWindowSystemTest, GivesUpWhenKWinKeepsRefusing) {
    m_kwin = std::make_unique<FakeKWin>(m_address, false);
    m_kwin->log.refusals = 1000;
    std::string why;
    EXPECT_FALSE(StartOn(why, 300));
    EXPECT_NE(why.find("refusing"), std::string::npos) << why;
}

// KWin drops a script with an error without a word: no first report, no backend.
TEST_F(KWinWindowSystemTest, GivesUpWhenTheScriptNeverReports) {
    m_kwin = std::make_unique<FakeKWin>(m_address, true);
    m_kwin->log.silent = true;
    std::string why;
    EXPECT_FALSE(StartOn(why, 300, 300));
    EXPECT_NE(why.find("never reported"), std::string::npos) << why;
    EXPECT_EQ(m_kwin->log.Calls().last(), QStringLiteral("unload vesmar-active-window"));
}

TEST_F(KWinWindowSystemTest, FailsWithoutKWin) {
    KWinWindowSystem backend(*m_bus, KWinWindowSystem::Options{m_folder.path(), {}, 300});
    std::string why;
    EXPECT_FALSE(backend.Start(why));
    EXPECT_NE(why.find("org.kde.KWin"), std::string::npos) << why;
}

TEST_F(KWinWindowSystemTest, ReadsWhatTheScriptReports) {
    std::string why;
    ASSERT_TRUE(StartBackend(true, why)) << why;
    const WindowId started = m_backend->ForegroundWindow();
    EXPECT_EQ(m_backend->Caption(started), u"Started");

    const QString uuid = QStringLiteral("{f8e412a2-4377-4d62-b9b9-ff1b6b9c05fb}");
    m_kwin->Report(Report(QStringLiteral("Ünïcødé 한글 native"), QStringLiteral("2964"),
                          QStringLiteral("0"), uuid));
    ASSERT_TRUE(EventuallyTrue([&] { return m_backend->ForegroundWindow() != started; }));
    const WindowId native = m_backend->ForegroundWindow();
    EXPECT_EQ(m_backend->Caption(native), u"Ünïcødé 한글 native");
    EXPECT_EQ(m_backend->WindowProcess(native), 2964u);
    EXPECT_EQ(m_backend->Owner(native), 0u);
    EXPECT_TRUE(m_x11Asked.empty()) << "a known pid needs no X server";

    // An X11 window without _NET_WM_PID: the X server names the process.
    m_kwin->Report(Report(QStringLiteral("X window"), QStringLiteral("0"),
                          QStringLiteral("4194304"), QStringLiteral("{x}")));
    ASSERT_TRUE(EventuallyTrue([&] { return m_backend->ForegroundWindow() != native; }));
    const WindowId x11 = m_backend->ForegroundWindow();
    EXPECT_EQ(m_backend->WindowProcess(x11), 777u);
    EXPECT_EQ(m_x11Asked, std::vector<std::uint32_t>{0x400000});
    // Its caption changes: the same window keeps its process without asking the X server again.
    m_kwin->Report(Report(QStringLiteral("X window, renamed"), QStringLiteral("0"),
                          QStringLiteral("4194304"), QStringLiteral("{x}")));
    ASSERT_TRUE(EventuallyTrue([&] { return m_backend->Caption(x11) == u"X window, renamed"; }));
    EXPECT_EQ(m_backend->WindowProcess(x11), 777u);
    EXPECT_EQ(m_x11Asked, std::vector<std::uint32_t>{0x400000});
    // The previous window's questions get no answer now.
    EXPECT_TRUE(m_backend->Caption(native).empty());
    EXPECT_FALSE(m_backend->WindowProcess(native));

    m_kwin->Report(Report(QString(), QStringLiteral("0"), QStringLiteral("0"), QString()));
    ASSERT_TRUE(EventuallyTrue([&] { return m_backend->ForegroundWindow() == 0; }));
    EXPECT_FALSE(m_backend->connectionLost());
}

TEST_F(KWinWindowSystemTest, IgnoresStaleCopiesStrangersAndGarbage) {
    std::string why;
    ASSERT_TRUE(StartBackend(false, why)) << why;
    const QString uuid = QStringLiteral("{1}");
    const QStringList ignored[] = {
        {QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("stale"),
         QStringLiteral("1"), QStringLiteral("0"), uuid},
        {m_backend->token(), QStringLiteral("bad pid"), QStringLiteral("-1"), QStringLiteral("0"),
         uuid},
        {m_backend->token(), QStringLiteral("too few")},
    };
    for (const QStringList& call : ignored) m_kwin->Report(call);
    // Anyone but KWin, even with the right token.
    QDBusConnection stranger = QDBusConnection::connectToBus(m_address, QStringLiteral("stranger"));
    CallBackend(stranger,
                Report(QStringLiteral("stranger"), QStringLiteral("1"), QStringLiteral("0"), uuid));
    // A good call after them shows that all before it have been handled.
    m_kwin->Report(Report(QStringLiteral("good"), QStringLiteral("5"), QStringLiteral("0"), uuid));
    EXPECT_TRUE(EventuallyTrue(
        [&] { return m_backend->Caption(m_backend->ForegroundWindow()) == u"good"; }));
    // The call with too few arguments never reaches the object: no method has that signature.
    EXPECT_TRUE(EventuallyTrue([&] { return m_backend->ignoredCalls() == 3; }))
        << m_backend->ignoredCalls();
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
}

TEST_F(KWinWindowSystemTest, CutsAHugeCaptionOnArrival) {
    std::string why;
    ASSERT_TRUE(StartBackend(true, why)) << why;
    m_kwin->Report(Report(QString(1 << 20, QLatin1Char('a')), QStringLiteral("1"),
                          QStringLiteral("0"), QStringLiteral("{1}")));
    EXPECT_TRUE(EventuallyTrue([&] {
        return m_backend->Caption(m_backend->ForegroundWindow()) ==
               std::u16string(kMaxCaptionUnits, u'a');
    }));
}

// Another user may write into the runtime folder the session names and has planted a link
// where the script would go, pointing at a file of the user's: the script never goes through
// it, nor anywhere that user can reach.
TEST_F(KWinWindowSystemTest, PlantedLinkInASharedRuntimeFolderIsNeverFollowed) {
    QTemporaryDir shared;
    QTemporaryDir home;
    QTemporaryDir cache;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QString victim = home.path() + QStringLiteral("/.bashrc");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alias ll='ls -l'\n");
    }
    const QString planted = shared.path() + QStringLiteral("/vesmar-kwin.js");
    ASSERT_TRUE(QFile::link(victim, planted));
    testing::ScopedEnvironment cacheHome("XDG_CACHE_HOME",
                                         QFile::encodeName(cache.path()).constData());

    m_kwin = std::make_unique<FakeKWin>(m_address, true);
    KWinWindowSystem::Options options;
    options.scriptFolder = shared.path();
    options.loadWaitMs = 400;
    m_backend = std::make_unique<KWinWindowSystem>(*m_bus, std::move(options));
    std::string why;
    ASSERT_TRUE(m_backend->Start(why)) << why;

    // KWin loaded a new file in a private folder of this run under the user's cache, and the
    // script reported with the token it holds.
    const QFileInfo script(m_kwin->log.loadedFile);
    EXPECT_EQ(script.filePath(), m_backend->scriptFile());
    EXPECT_TRUE(script.filePath().startsWith(cache.path() + QStringLiteral("/vesmar/vesmar-kwin-")))
        << script.filePath().toStdString();
    EXPECT_FALSE(script.isSymLink());
    EXPECT_EQ(script.permissions() & 0x0077, QFileDevice::Permissions());  // group, others
    EXPECT_EQ(QFileInfo(script.path()).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(m_backend->Caption(m_backend->ForegroundWindow()), u"Started");

    // The user's file and the shared folder are as they were.
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("alias ll='ls -l'\n"));
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vesmar-kwin.js")});
    EXPECT_EQ(QFileInfo(planted).symLinkTarget(), victim);

    // The script and its folder go when the backend does.
    m_backend.reset();
    EXPECT_FALSE(QFileInfo::exists(script.filePath()));
    EXPECT_FALSE(QFileInfo::exists(script.path()));
}

TEST_F(KWinWindowSystemTest, KWinLeavingLosesTheConnection) {
    std::string why;
    ASSERT_TRUE(StartBackend(false, why)) << why;
    EXPECT_FALSE(m_backend->connectionLost());
    m_kwin->Leave();
    EXPECT_TRUE(EventuallyTrue([&] { return m_backend->connectionLost(); }));
}

TEST_F(KWinWindowSystemTest, TheBusGoingAwayLosesTheConnection) {
    std::string why;
    ASSERT_TRUE(StartBackend(true, why)) << why;
    m_daemon.kill();
    EXPECT_TRUE(EventuallyTrue([&] { return m_backend->connectionLost(); }));
}

}  // namespace
}  // namespace vesmar

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "KWinWindowSystemTest.moc"
