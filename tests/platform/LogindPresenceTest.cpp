// The logind source against python3-dbusmock's logind on a private bus of the test's own: the
// suspend announced and ended, a look-alike signal from another program, the session's
// LockedHint read at start and followed (also when a change names it without its value), the
// session found when the given id is stale, logind missing, arriving late or leaving, no bus at
// all, and the recorder's tracker seeing a suspend that only logind told.
#include "platform/linux/LogindPresence.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <memory>
#include <optional>

#include "SessionBusMock.h"

#include "platform/CombinedPresence.h"
#include "platform/fake/FakePresence.h"
#include "recording/AwayDecision.h"

namespace vesmar {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

class LogindPresenceTest : public CSessionBusFixture<> {
  protected:
    static void SetUpTestSuite() { CSessionBusMock::SetUpOnce("logind_presence_test"); }

    void TearDown() override {
        m_presence.reset();
        StopLogind();
        CSessionBusFixture::TearDown();
    }

    // dbusmock's logind template, told that our private bus is the system bus. The private bus
    // is like a session bus: anyone may own any name, which the stand-in for logind needs.
    void StartLogind() {
        m_logind =
            CSessionBusMock::StartDbusmock({QStringLiteral("--template"), QStringLiteral("logind")},
                                           kService, CSessionBusMock::Bus::kSystem);
        ASSERT_TRUE(m_logind);
    }
    void StopLogind() { CSessionBusMock::StopMock(m_logind, kService); }

    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        return CSessionBusFixture::Call(kService, path, interface, method, arguments);
    }
    void AddSession(const QString& id, bool locked) {
        Call(kManagerPath, kMock, QStringLiteral("AddSession"),
             {id, QStringLiteral("seat0"), 1000u, QStringLiteral("ann"), true});
        if (locked) SetLockedHint(id, true);
    }
    void SetLockedHint(const QString& id, bool locked) {
        Call(QStringLiteral("/org/freedesktop/login1/session/") + id,
             QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetLockedHint"),
             {locked});
    }
    void PrepareForSleep(bool starting) {
        Call(kManagerPath, kMock, QStringLiteral("EmitSignal"),
             {kManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
              QVariantList{starting}});
    }

    CLogindPresence& StartPresence(const QString& sessionId) {
        m_presence = std::make_unique<CLogindPresence>(m_bus, sessionId);
        m_presence->Start();
        EXPECT_TRUE(m_presence->WaitUntilSettled(10000)) << m_presence->status();
        return *m_presence;
    }

    std::unique_ptr<QProcess> m_logind;
    std::unique_ptr<CLogindPresence> m_presence;
};

TEST_F(LogindPresenceTest, CountsEachSuspendAndSeesTheResume) {
    ASSERT_NO_FATAL_FAILURE(StartLogind());
    AddSession(QStringLiteral("c1"), false);
    CLogindPresence& presence = StartPresence(QStringLiteral("c1"));
    EXPECT_FALSE(presence.Read().suspending);
    EXPECT_EQ(presence.Read().suspendCount, 0u);
    EXPECT_FALSE(presence.Read().msSinceInput.has_value());

    // Another program's signal of the same name is not logind's. The lock change logind makes
    // after it arrives after it, so once that is seen the look-alike was heard or dropped.
    QDBusMessage lookalike =
        QDBusMessage::createSignal(kManagerPath, kManager, QStringLiteral("PrepareForSleep"));
    lookalike.setArguments({true});
    m_control.send(lookalike);
    SetLockedHint(QStringLiteral("c1"), true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.Read().locked; }));
    EXPECT_FALSE(presence.Read().suspending);
    EXPECT_EQ(presence.Read().suspendCount, 0u);

    PrepareForSleep(true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.Read().suspending; }));
    EXPECT_EQ(presence.Read().suspendCount, 1u);
    PrepareForSleep(false);
    ASSERT_TRUE(AwaitCondition([&] { return !presence.Read().suspending; }));
    EXPECT_EQ(presence.Read().suspendCount, 1u);

    PrepareForSleep(true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.Read().suspending; }));
    EXPECT_EQ(presence.Read().suspendCount, 2u);
}

// What the recorder's tracker makes of it, through the combined source, with the clocks showing
// no gap: a suspend under way is asleep, and one begun and ended between two ticks is still seen.
TEST_F(LogindPresenceTest, TheTrackerSeesASuspendThroughLogindAlone) {
    ASSERT_NO_FATAL_FAILURE(StartLogind());
    AddSession(QStringLiteral("c1"), false);
    CLogindPresence& logind = StartPresence(QStringLiteral("c1"));
    FakePresence desktop;
    desktop.reading.msSinceInput = 100;
    CCombinedPresence presence(&desktop, &logind);
    FakeUptimeClock uptime;
    CPresenceTracker tracker(&presence, &uptime);
    constexpr std::int32_t kTick = 3000;

    EXPECT_EQ(tracker.Observe(kTick, 5).verdict, TickVerdict::kCredit);
    PrepareForSleep(true);
    ASSERT_TRUE(AwaitCondition([&] { return logind.Read().suspending; }));
    TickObservation seen = tracker.Observe(kTick, 5);
    EXPECT_EQ(seen.verdict, TickVerdict::kAsleep);
    EXPECT_TRUE(seen.slept);
    PrepareForSleep(false);
    ASSERT_TRUE(AwaitCondition([&] { return !logind.Read().suspending; }));
    seen = tracker.Observe(kTick, 5);
    EXPECT_EQ(seen.verdict, TickVerdict::kCredit);
    EXPECT_FALSE(seen.slept);

    // The tick missed the whole suspend.
    PrepareForSleep(true);
    PrepareForSleep(false);
    ASSERT_TRUE(AwaitCondition(
        [&] { return logind.Read().suspendCount == 2 && !logind.Read().suspending; }));
    seen = tracker.Observe(kTick, 5);
    EXPECT_TRUE(seen.slept);
    EXPECT_EQ(seen.sleptMs, 0);
    EXPECT_EQ(seen.verdict, TickVerdict::kCredit);
}

TEST_F(LogindPresenceTest, FollowsTheSessionsLockedHint) {
    ASSERT_NO_FATAL_FAILURE(StartLogind());
    AddSession(QStringLiteral("c1"), false);
    AddSession(QStringLiteral("c2"), true);
    CLogindPresence& presence = StartPresence(QStringLiteral("c2"));
    ASSERT_TRUE(presence.followsLock()) << presence.status();
    EXPECT_TRUE(presence.Read().locked);
    EXPECT_NE(presence.status().find("/org/freedesktop/login1/session/c2"), std::string::npos);

    SetLockedHint(QStringLiteral("c2"), false);
    ASSERT_TRUE(AwaitCondition([&] { return !presence.Read().locked; }));
    SetLockedHint(QStringLiteral("c2"), true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.Read().locked; }));
    SetLockedHint(QStringLiteral("c2"), false);
    ASSERT_TRUE(AwaitCondition([&] { return !presence.Read().locked; }));
    // Another session's lock is not this one's. logind's next signal comes after it, so once
    // that is seen the other session's change was heard or dropped.
    SetLockedHint(QStringLiteral("c1"), true);
    PrepareForSleep(true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.Read().suspending; }));
    EXPECT_FALSE(presence.Read().locked);
}

TEST_F(LogindPresenceTest, ReadsTheHintAgainWhenOnlyToldThatItChanged) {
    ASSERT_NO_FATAL_FAILURE(StartLogind());
    AddSession(QStringLiteral("c1"), false);
    CLogindPresence& presence = StartPresence(QStringLiteral("c1"));
    ASSERT_TRUE(presence.followsLock()) << presence.status();
    ASSERT_FALSE(presence.Read().locked);

    // The hint changes without its value in the signal: only its name among the invalidated.
    const QString session = QStringLiteral("/org/freedesktop/login1/session/c1");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    Call(session, kMock, QStringLiteral("AddMethod"),
         {sessionInterface, QStringLiteral("SetLockedHintQuietly"), QStringLiteral("b"), QString(),
          QStringLiteral("self.props['%1']['LockedHint'] = args[0]").arg(sessionInterface)});
    Call(session, sessionInterface, QStringLiteral("SetLockedHintQuietly"), {true});
    Call(
        session, kMock, QStringLiteral("EmitSignal"),
        {QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
         QStringLiteral("sa{sv}as"),
         QVariantList{sessionInterface, QVariantMap(), QStringList{QStringLiteral("LockedHint")}}});
    EXPECT_TRUE(AwaitCondition([&] { return presence.Read().locked; }));
}

TEST_F(LogindPresenceTest, AsksForItsOwnSessionWhenTheGivenIdIsStale) {
    ASSERT_NO_FATAL_FAILURE(StartLogind());
    AddSession(QStringLiteral("c3"), true);
    // Like logind: "auto" is the caller's session, an unknown id is an error.
    Call(kManagerPath, kMock, QStringLiteral("AddMethod"),
         {kManager, QStringLiteral("GetSession"), QStringLiteral("s"), QStringLiteral("o"),
          QStringLiteral("if args[0] != 'auto': raise dbus.exceptions.DBusException('no such "
                         "session', name='org.freedesktop.login1.NoSuchSession')\n"
                         "ret = '/org/freedesktop/login1/session/c3'")});
    CLogindPresence& presence = StartPresence(QStringLiteral("gone"));
    ASSERT_TRUE(presence.followsLock()) << presence.status();
    EXPECT_TRUE(presence.Read().locked);
    SetLockedHint(QStringLiteral("c3"), false);
    EXPECT_TRUE(AwaitCondition([&] { return !presence.Read().locked; }));
}

TEST_F(LogindPresenceTest, WithoutLogindSaysWhyAndNothingElse) {
    testing::internal::CaptureStderr();
    CLogindPresence& presence = StartPresence(QString());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(presence.followsLock());
    EXPECT_NE(presence.status().find("not on the system bus"), std::string::npos)
        << presence.status();
    const PresenceReading reading = presence.Read();
    EXPECT_FALSE(reading.locked || reading.suspending || reading.msSinceInput.has_value());
    EXPECT_EQ(reading.suspendCount, 0u);
}

TEST_F(LogindPresenceTest, FollowsLogindArrivingLateAndForgetsItLeaving) {
    CLogindPresence& presence = StartPresence(QString());
    ASSERT_FALSE(presence.followsLock());

    ASSERT_NO_FATAL_FAILURE(StartLogind());
    AddSession(QStringLiteral("auto"), true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.followsLock(); })) << presence.status();
    EXPECT_TRUE(presence.Read().locked);
    PrepareForSleep(true);
    ASSERT_TRUE(AwaitCondition([&] { return presence.Read().suspending; }));

    StopLogind();
    ASSERT_TRUE(AwaitCondition([&] { return !presence.followsLock(); }));
    const PresenceReading reading = presence.Read();
    EXPECT_FALSE(reading.locked);
    EXPECT_FALSE(reading.suspending);
    EXPECT_EQ(reading.suspendCount, 1u);
    EXPECT_NE(presence.status().find("left the system bus"), std::string::npos)
        << presence.status();
}

TEST(LogindPresenceNoBusTest, WithoutASystemBusSaysSo) {
    int argc = 1;
    char name[] = "logind_presence_test";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr) app.emplace(argc, argv);
    testing::internal::CaptureStderr();
    CLogindPresence presence(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vesmar-test-bus"),
                                      QStringLiteral("nowhere")),
        QString());
    presence.Start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(presence.settled());
    EXPECT_NE(presence.status().find("no system bus"), std::string::npos) << presence.status();
    EXPECT_FALSE(presence.Read().locked);
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}  // namespace
}  // namespace vesmar
