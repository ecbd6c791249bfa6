// The session-bus inhibitor sources against python3-dbusmock on a private bus of the test's own:
// the media player of the focused program playing or not (by process, by the process that started
// it and by desktop entry, never by the interpreter both run on), players coming and going, a
// status told only as changed, and the desktop's inhibitor query (KDE's PolicyAgent,
// org.freedesktop.PowerManagement.Inhibit, both, neither, one leaving).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <map>
#include <memory>
#include <optional>

#include "SessionBusMock.h"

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

class SessionInhibitorsTest : public CSessionBusFixture<> {
  protected:
    static void SetUpTestSuite() { CSessionBusMock::SetUpOnce("session_inhibitors_test"); }

    void TearDown() override {
        m_watch.reset();
        m_query.reset();
        for (auto& [name, mock] : m_mocks) CSessionBusMock::StopMock(mock, name);
        CSessionBusFixture::TearDown();
    }

    // A dbusmock process owning name, with one object at path; started once the name is on the
    // bus. Its process id, 0 when it did not come up.
    ProcessId StartMock(const QString& name, const QString& path, const QString& interface) {
        std::unique_ptr<QProcess>& mock = m_mocks[name];
        mock = CSessionBusMock::StartDbusmock({name, path, interface}, name);
        return mock ? static_cast<ProcessId>(mock->processId()) : 0;
    }
    // Ends the named mock and waits until it has left the bus.
    void Stop(const QString& name) { CSessionBusMock::StopMock(m_mocks[name], name); }

    // A player named org.mpris.MediaPlayer2.<suffix>, in status.
    ProcessId StartPlayer(const QString& suffix, const QString& status) {
        const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + suffix;
        const ProcessId pid = StartMock(name, kPlayerPath, kPlayer);
        Call(name, kPlayerPath, kMock, QStringLiteral("AddProperty"),
             {kPlayer, QStringLiteral("PlaybackStatus"), status});
        return pid;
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

    std::map<QString, std::unique_ptr<QProcess>> m_mocks;
    ProcProcessInfo m_processes;
    CFocusedProgramNote m_focus;
    std::unique_ptr<CMprisWatch> m_watch;
    std::unique_ptr<CInhibitQuery> m_query;
};

TEST_F(SessionInhibitorsTest, APlayingPlayerCountsOnlyForTheFocusedProgram) {
    const ProcessId pid = StartPlayer(QStringLiteral("film"), QStringLiteral("Stopped"));
    // The mock player runs on python3, as an unrelated Python program's window might.
    const std::u16string program = m_processes.ExecutableBaseName(pid);
    ASSERT_FALSE(program.empty());
    Call(QStringLiteral("org.mpris.MediaPlayer2.film"), kPlayerPath, kMock,
         QStringLiteral("AddProperty"),
         {QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("DesktopEntry"),
          QStringLiteral("film-player")});
    CMprisWatch& watch = StartWatch();
    EXPECT_NE(watch.status().find("1 on the session bus, 0 playing"), std::string::npos)
        << watch.status();

    const struct {
        const char* what;
        std::optional<FocusedProgram> focus;
        bool countsWhilePlaying;
    } cases[] = {
        {"the player's own process", FocusedProgram{pid, u"renamed"}, true},
        // This test started the player: a window's program that started its player.
        {"the process that started the player",
         FocusedProgram{static_cast<ProcessId>(::getpid()), u"launcher"}, true},
        {"another process on the same interpreter", FocusedProgram{1, program}, false},
        {"a window that gives only the interpreter", FocusedProgram{std::nullopt, program}, false},
        {"a window of the player's desktop entry", FocusedProgram{std::nullopt, u"Film-Player"},
         true},
        {"another program", FocusedProgram{1, u"editor"}, false},
        {"no window focused", std::nullopt, false},
    };
    for (const char* status : {"Playing", "Paused", "Stopped", "Playing"}) {
        SCOPED_TRACE(status);
        const bool playing = std::string(status) == "Playing";
        SetStatus(QStringLiteral("film"), QString::fromLatin1(status));
        // Followed from the player's PropertiesChanged.
        ASSERT_TRUE(AwaitCondition([&] {
            return InhibitedWith(FocusedProgram{pid, {}}) == playing;
        }));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(InhibitedWith(c.focus), playing && c.countsWhilePlaying);
        }
    }

    // The player leaves the bus while playing.
    Stop(QStringLiteral("org.mpris.MediaPlayer2.film"));
    EXPECT_TRUE(AwaitCondition([&] { return !InhibitedWith(FocusedProgram{pid, program}); }));
}

TEST_F(SessionInhibitorsTest, FollowsPlayersThatComeLaterAndAnotherProgramsMusic) {
    CMprisWatch& watch = StartWatch();
    EXPECT_NE(watch.status().find("0 on the session bus"), std::string::npos) << watch.status();
    // Music in the background: playing, but the focus is elsewhere.
    const ProcessId musicPid = StartPlayer(QStringLiteral("music"), QStringLiteral("Playing"));
    SetStatus(QStringLiteral("music"), QStringLiteral("Playing"));
    ASSERT_TRUE(AwaitCondition([&] { return InhibitedWith(FocusedProgram{musicPid, {}}); }));
    EXPECT_FALSE(InhibitedWith(FocusedProgram{1, u"editor"}));

    // A second player, of the focused program, paused and then playing.
    const ProcessId filmPid =
        StartPlayer(QStringLiteral("film.instance42"), QStringLiteral("Paused"));
    ASSERT_TRUE(AwaitCondition([&] { return watch.settled(); }));
    EXPECT_FALSE(InhibitedWith(FocusedProgram{filmPid, u"film"}));
    SetStatus(QStringLiteral("film.instance42"), QStringLiteral("Playing"));
    EXPECT_TRUE(AwaitCondition([&] { return InhibitedWith(FocusedProgram{filmPid, u"film"}); }));
}

// A player that names the status among the invalidated properties, without its value: the
// status is asked again.
TEST_F(SessionInhibitorsTest, AsksTheStatusAgainWhenOnlyToldThatItChanged) {
    const ProcessId pid = StartPlayer(QStringLiteral("quiet"), QStringLiteral("Paused"));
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
    EXPECT_TRUE(AwaitCondition([&] { return InhibitedWith(FocusedProgram{pid, {}}); }));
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
    ASSERT_TRUE(AwaitCondition([&] { return query.Read().idleInhibited; }));
    PmHold(false);
    ASSERT_TRUE(AwaitCondition([&] { return !query.Read().idleInhibited; }));
    PmHold(true);
    ASSERT_TRUE(AwaitCondition([&] { return query.Read().idleInhibited; }));

    // The power manager leaves: nothing answers, nothing is inhibited.
    Stop(kPmName);
    ASSERT_TRUE(AwaitCondition([&] { return !query.answering(); }));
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
        EXPECT_TRUE(AwaitCondition([&] { return query.Read().idleInhibited == c.inhibited; }));
    }
    // A change told only by the properties, as a newer PolicyAgent does.
    Call(kKdeName, kKdePath, kKde, QStringLiteral("Hold"), {4u});
    Call(kKdeName, kKdePath, kMock, QStringLiteral("EmitSignal"),
         {QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
          QStringLiteral("sa{sv}as"), QVariantList{kKde, QVariantMap(), QStringList()}});
    EXPECT_TRUE(AwaitCondition([&] { return query.Read().idleInhibited; }));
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
    EXPECT_TRUE(AwaitCondition([&] { return query.answering() && query.Read().idleInhibited; }));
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
