// The session-bus inhibitor sources against python3-dbusmock on a private bus of the test's own:
// the media player of the focused program playing or not (by process and by program name, and
// a player of another program), players coming and going, a status told only as changed, and the
// desktop's inhibitor query (KDE's PolicyAgent, org.freedesktop.PowerManagement.Inhibit, both,
// neither, one leaving).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <functional>
#include <memory>

#include "platform/linux/InhibitQuery.h"
#include "platform/linux/MprisWatch.h"
#include "platform/linux/ProcProcessInfo.h"

namespace vesmar {
namespace {

const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPmName = QStringLiteral("org.freedesktop.PowerManagement");
const QString kPmPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kPm = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kKdeName = QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent");
const QString kKdePath = QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent");
const QString kKde = kKdeName;

// Runs the event loop until done() holds or the time is up; true when it held.
bool Await(const std::function<bool()>& done, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SessionInhibitorsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "session_inhibitors_test";
        static char* argv[] = {name, nullptr};
        s_app = new QCoreApplication(argc, argv);
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
        // The python3 first on the path may be one of the user's own, without Debian's modules.
        for (const QString& python :
             {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0) {
                s_python = python;
                break;
            }
        }
        if (s_python.isEmpty()) return;
        s_daemon = new QProcess;
        s_daemon->start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
        if (s_daemon->waitForReadyRead(10000)) {
            s_address = QString::fromLatin1(s_daemon->readLine()).trimmed();
        }
    }
    static void TearDownTestSuite() {
        if (s_daemon != nullptr) {
            s_daemon->kill();
            s_daemon->waitForFinished();
            delete s_daemon;
        }
        delete s_app;
    }

    void SetUp() override {
        if (s_address.isEmpty()) GTEST_SKIP() << "no dbus-daemon or no python3-dbusmock";
        m_control = QDBusConnection::connectToBus(s_address, QUuid::createUuid().toString());
        m_bus = QDBusConnection::connectToBus(s_address, QUuid::createUuid().toString());
        ASSERT_TRUE(m_control.isConnected() && m_bus.isConnected());
    }
    void TearDown() override {
        m_watch.reset();
        m_query.reset();
        for (auto& mock : m_mocks) Stop(*mock);
        QDBusConnection::disconnectFromBus(m_bus.name());
        QDBusConnection::disconnectFromBus(m_control.name());
    }

    // A dbusmock process owning name, with one object at path; returned once the name is on the
    // bus. The test's bus is handed to it as the session bus.
    QProcess& StartMock(const QString& name, const QString& path, const QString& interface) {
        auto mock = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), s_address);
        mock->setProcessEnvironment(environment);
        mock->setStandardOutputFile(QProcess::nullDevice());
        mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock->start(s_python,
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), name, path, interface});
        EXPECT_TRUE(Await([&] { return m_control.interface()->isServiceRegistered(name).value(); }))
            << name.toStdString() << " did not come up";
        m_mocks.push_back(std::move(mock));
        return *m_mocks.back();
    }
    static void Stop(QProcess& mock) {
        if (mock.state() == QProcess::NotRunning) return;
        mock.terminate();
        if (!mock.waitForFinished(5000)) mock.kill();
        mock.waitForFinished();
    }

    // A blocking call from the test's own connection; fails the test on an error reply.
    void Call(const QString& service, const QString& path, const QString& interface,
              const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(arguments);
        const QDBusMessage reply = m_control.call(call, QDBus::Block, 10000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
    }

    // A player named org.mpris.MediaPlayer2.<suffix>, in status.
    QProcess& StartPlayer(const QString& suffix, const QString& status) {
        const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + suffix;
        QProcess& player = StartMock(name, kPlayerPath, kPlayer);
        Call(name, kPlayerPath, kMock, QStringLiteral("AddProperty"),
             {kPlayer, QStringLiteral("PlaybackStatus"), status});
        return player;
    }
    // Changes the status and sends PropertiesChanged, as a player does.
    void SetStatus(const QString& suffix, const QString& status) {
        Call(QStringLiteral("org.mpris.MediaPlayer2.") + suffix, kPlayerPath, kMock,
             QStringLiteral("UpdateProperties"),
             {kPlayer, QVariantMap{{QStringLiteral("PlaybackStatus"), status}}});
    }

    // The power manager's HasInhibit answers from a value the test sets quietly, then tells
    // of it with HasInhibitChanged.
    void StartPowerManagement() {
        StartMock(kPmName, kPmPath, kPm);
        Call(kPmName, kPmPath, kMock, QStringLiteral("AddMethod"),
             {kPm, QStringLiteral("HasInhibit"), QString(), QStringLiteral("b"),
              QStringLiteral("ret = getattr(self, 'held', False)")});
        Call(kPmName, kPmPath, kMock, QStringLiteral("AddMethod"),
             {kPm, QStringLiteral("Hold"), QStringLiteral("b"), QString(),
              QStringLiteral("self.held = args[0]")});
    }
    void PmHold(bool held) {
        Call(kPmName, kPmPath, kPm, QStringLiteral("Hold"), {held});
        Call(kPmName, kPmPath, kMock, QStringLiteral("EmitSignal"),
             {kPm, QStringLiteral("HasInhibitChanged"), QStringLiteral("b"), QVariantList{held}});
    }
    // KDE's PolicyAgent: HasInhibition(types) is true when an inhibition of one of those types
    // is held; the test sets the types held, then sends InhibitionsChanged.
    void StartPolicyAgent() {
        StartMock(kKdeName, kKdePath, kKde);
        Call(kKdeName, kKdePath, kMock, QStringLiteral("AddMethod"),
             {kKde, QStringLiteral("HasInhibition"), QStringLiteral("u"), QStringLiteral("b"),
              QStringLiteral("ret = bool(args[0] & getattr(self, 'held', 0))")});
        Call(kKdeName, kKdePath, kMock, QStringLiteral("AddMethod"),
             {kKde, QStringLiteral("Hold"), QStringLiteral("u"), QString(),
              QStringLiteral("self.held = args[0]")});
    }
    void KdeHold(std::uint32_t types) {
        Call(kKdeName, kKdePath, kKde, QStringLiteral("Hold"), {types});
        Call(kKdeName, kKdePath, kMock, QStringLiteral("EmitSignal"),
             {kKde, QStringLiteral("InhibitionsChanged"), QStringLiteral("a{ss}as"),
              QVariantList{QVariantMap(), QStringList()}});
    }

    CMprisWatch& StartWatch() {
        m_watch = std::make_unique<CMprisWatch>(m_bus, m_processes, m_focus);
        m_watch->Start();
        EXPECT_TRUE(m_watch->WaitUntilSettled(10000)) << m_watch->status();
        return *m_watch;
    }
    CInhibitQuery& StartQuery() {
        m_query = std::make_unique<CInhibitQuery>(m_bus);
        m_query->Start();
        EXPECT_TRUE(m_query->WaitUntilSettled(10000)) << m_query->status();
        return *m_query;
    }
    bool InhibitedWith(std::optional<FocusedProgram> focus) {
        m_focus.Set(std::move(focus));
        return m_watch->Read().idleInhibited;
    }

    static inline QCoreApplication* s_app = nullptr;
    static inline QProcess* s_daemon = nullptr;
    static inline QString s_address;
    static inline QString s_python;
    QDBusConnection m_control{QString()};
    QDBusConnection m_bus{QString()};
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    ProcProcessInfo m_processes;
    CFocusedProgramNote m_focus;
    std::unique_ptr<CMprisWatch> m_watch;
    std::unique_ptr<CInhibitQuery> m_query;
};

TEST_F(SessionInhibitorsTest, APlayingPlayerCountsOnlyForTheFocusedProgram) {
    QProcess& player = StartPlayer(QStringLiteral("film"), QStringLiteral("Stopped"));
    const ProcessId pid = static_cast<ProcessId>(player.processId());
    const std::u16string program = m_processes.ExecutableBaseName(pid);
    ASSERT_FALSE(program.empty());
    CMprisWatch& watch = StartWatch();
    EXPECT_NE(watch.status().find("1 on the session bus, 0 playing"), std::string::npos)
        << watch.status();

    const struct {
        const char* what;
        std::optional<FocusedProgram> focus;
        bool countsWhilePlaying;
    } cases[] = {
        {"the player's own process", FocusedProgram{pid, u"renamed"}, true},
        {"another process of the same program", FocusedProgram{1, program}, true},
        {"a window that gives only the program", FocusedProgram{std::nullopt, program}, true},
        {"another program", FocusedProgram{1, u"editor"}, false},
        {"no window focused", std::nullopt, false},
    };
    for (const char* status : {"Playing", "Paused", "Stopped", "Playing"}) {
        SCOPED_TRACE(status);
        const bool playing = std::string(status) == "Playing";
        SetStatus(QStringLiteral("film"), QString::fromLatin1(status));
        // Followed from the player's PropertiesChanged.
        ASSERT_TRUE(Await([&] { return InhibitedWith(FocusedProgram{pid, {}}) == playing; }));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(InhibitedWith(c.focus), playing && c.countsWhilePlaying);
        }
    }

    // The player leaves the bus while playing.
    Stop(player);
    EXPECT_TRUE(Await([&] { return !InhibitedWith(FocusedProgram{pid, program}); }));
}

TEST_F(SessionInhibitorsTest, FollowsPlayersThatComeLaterAndAnotherProgramsMusic) {
    CMprisWatch& watch = StartWatch();
    EXPECT_NE(watch.status().find("0 on the session bus"), std::string::npos) << watch.status();
    // Music in the background: playing, but the focus is elsewhere.
    QProcess& music = StartPlayer(QStringLiteral("music"), QStringLiteral("Playing"));
    const ProcessId musicPid = static_cast<ProcessId>(music.processId());
    SetStatus(QStringLiteral("music"), QStringLiteral("Playing"));
    ASSERT_TRUE(Await([&] { return InhibitedWith(FocusedProgram{musicPid, {}}); }));
    EXPECT_FALSE(InhibitedWith(FocusedProgram{1, u"editor"}));

    // A second player, of the focused program, paused and then playing.
    QProcess& film = StartPlayer(QStringLiteral("film.instance42"), QStringLiteral("Paused"));
    const ProcessId filmPid = static_cast<ProcessId>(film.processId());
    ASSERT_TRUE(Await([&] { return watch.settled(); }));
    EXPECT_FALSE(InhibitedWith(FocusedProgram{filmPid, u"film"}));
    SetStatus(QStringLiteral("film.instance42"), QStringLiteral("Playing"));
    EXPECT_TRUE(Await([&] { return InhibitedWith(FocusedProgram{filmPid, u"film"}); }));
}

// A player that names the status among the invalidated properties, without its value: the
// status is asked again.
TEST_F(SessionInhibitorsTest, AsksTheStatusAgainWhenOnlyToldThatItChanged) {
    QProcess& player = StartPlayer(QStringLiteral("quiet"), QStringLiteral("Paused"));
    const ProcessId pid = static_cast<ProcessId>(player.processId());
    StartWatch();
    ASSERT_FALSE(InhibitedWith(FocusedProgram{pid, {}}));
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.quiet");
    Call(name, kPlayerPath, kMock, QStringLiteral("AddMethod"),
         {kPlayer, QStringLiteral("PlayQuietly"), QString(), QString(),
          QStringLiteral("self.props['%1']['PlaybackStatus'] = 'Playing'").arg(kPlayer)});
    Call(name, kPlayerPath, kPlayer, QStringLiteral("PlayQuietly"), {});
    Call(name, kPlayerPath, kMock, QStringLiteral("EmitSignal"),
         {QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
          QStringLiteral("sa{sv}as"),
          QVariantList{kPlayer, QVariantMap(), QStringList{QStringLiteral("PlaybackStatus")}}});
    EXPECT_TRUE(Await([&] { return InhibitedWith(FocusedProgram{pid, {}}); }));
}

TEST_F(SessionInhibitorsTest, WithoutPlayersNothingCounts) {
    CMprisWatch& watch = StartWatch();
    EXPECT_FALSE(InhibitedWith(FocusedProgram{static_cast<ProcessId>(getpid()), u"vesmar"}));
    EXPECT_EQ(watch.status(),
              "media players (MPRIS) of the focused window's program: 0 on the session bus, 0 "
              "playing");
}

TEST_F(SessionInhibitorsTest, PowerManagementHasInhibitIsFollowed) {
    StartPowerManagement();
    CInhibitQuery& query = StartQuery();
    ASSERT_TRUE(query.answering()) << query.status();
    EXPECT_FALSE(query.complete());
    EXPECT_EQ(query.status(), "org.freedesktop.PowerManagement.Inhibit HasInhibit");
    EXPECT_FALSE(query.Read().idleInhibited);

    PmHold(true);
    ASSERT_TRUE(Await([&] { return query.Read().idleInhibited; }));
    PmHold(false);
    ASSERT_TRUE(Await([&] { return !query.Read().idleInhibited; }));
    PmHold(true);
    ASSERT_TRUE(Await([&] { return query.Read().idleInhibited; }));

    // The power manager leaves: nothing answers, nothing is inhibited.
    for (auto& mock : m_mocks) Stop(*mock);
    ASSERT_TRUE(Await([&] { return !query.answering(); }));
    EXPECT_FALSE(query.Read().idleInhibited);
}

// KDE's own query is used before HasInhibit, which on KDE tells only what stops a suspend; it
// counts the inhibitions that keep the screen on.
TEST_F(SessionInhibitorsTest, KdesPolicyAgentComesFirstAndCountsWhatKeepsTheScreenOn) {
    StartPowerManagement();
    PmHold(true);
    StartPolicyAgent();
    CInhibitQuery& query = StartQuery();
    ASSERT_TRUE(query.answering());
    EXPECT_TRUE(query.complete());
    EXPECT_NE(query.status().find("PolicyAgent"), std::string::npos) << query.status();

    const struct {
        std::uint32_t held;
        bool inhibited;
    } cases[] = {{4, true}, {1, false}, {5, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        KdeHold(c.held);
        EXPECT_TRUE(Await([&] { return query.Read().idleInhibited == c.inhibited; }));
    }
    // A change told only by the properties, as a newer PolicyAgent does.
    Call(kKdeName, kKdePath, kKde, QStringLiteral("Hold"), {4u});
    Call(kKdeName, kKdePath, kMock, QStringLiteral("EmitSignal"),
         {QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
          QStringLiteral("sa{sv}as"), QVariantList{kKde, QVariantMap(), QStringList()}});
    EXPECT_TRUE(Await([&] { return query.Read().idleInhibited; }));
}

TEST_F(SessionInhibitorsTest, WithNeitherServiceNothingAnswers) {
    CInhibitQuery& query = StartQuery();
    EXPECT_FALSE(query.answering());
    EXPECT_FALSE(query.Read().idleInhibited);
    EXPECT_NE(query.status().find("no desktop service answers"), std::string::npos)
        << query.status();

    // One that starts later is asked when it arrives.
    StartPowerManagement();
    PmHold(true);
    EXPECT_TRUE(Await([&] { return query.answering() && query.Read().idleInhibited; }));
}

TEST(SessionInhibitorsNoBusTest, WithoutASessionBusSaysSo) {
    int argc = 1;
    char name[] = "session_inhibitors_test";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr) app.emplace(argc, argv);
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/vesmar-test-bus"), QStringLiteral("nowhere"));
    ProcProcessInfo processes;
    CFocusedProgramNote focus;
    focus.Set(FocusedProgram{1, u"film"});
    CMprisWatch watch(nowhere, processes, focus);
    CInhibitQuery query(nowhere);
    watch.Start();
    query.Start();
    EXPECT_TRUE(watch.settled() && query.settled());
    EXPECT_NE(watch.status().find("no session bus"), std::string::npos) << watch.status();
    EXPECT_NE(query.status().find("no session bus"), std::string::npos) << query.status();
    EXPECT_FALSE(watch.Read().idleInhibited || query.Read().idleInhibited);
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}  // namespace
}  // namespace vesmar
