// GNOME's idle time and inhibitors against python3-dbusmock's stand-ins for Mutter's idle
// monitor and the session manager on a private session bus: the idle time aged since its reply,
// the inhibitor flag asked, replies that stop coming, the inhibitors asked only when they can
// matter, or alone (X11), services absent at start, arriving and leaving, and an answer of the
// wrong type.
#include "platform/gnome/GnomeIdlePresence.h"

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QElapsedTimer>
#include <memory>

#include "SessionBusMock.h"

namespace vesmar {
namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kSession = QStringLiteral("org.gnome.SessionManager");
const QString kSessionPath = QStringLiteral("/org/gnome/SessionManager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

class GnomeIdlePresenceTest : public CSessionBusFixture<> {
  protected:
    static void SetUpTestSuite() { CSessionBusMock::SetUpOnce("gnome_idle_presence_test"); }

    void TearDown() override {
        m_presence.reset();
        CSessionBusMock::StopMock(m_mutter, kMutter);
        CSessionBusMock::StopMock(m_session, kSession);
        CSessionBusFixture::TearDown();
    }

    // Mutter's idle monitor, answering GetIdletime from its Idle property.
    void StartMutter(qulonglong idleMs) {
        m_mutter = CSessionBusMock::StartMock(
            kMutter, kMutterPath, kMutter,
            QStringLiteral("mock.AddProperty(MAIN_IFACE, 'Idle', dbus.UInt64(%1))\n"
                           "mock.AddMethod(MAIN_IFACE, 'GetIdletime', '', 't', "
                           "\"ret = self.Get('%2', 'Idle')\")")
                .arg(idleMs)
                .arg(kMutter));
        ASSERT_TRUE(m_mutter);
    }
    // The session manager: IsInhibited says whether an idle inhibitor (flag 8 alone) is held.
    void StartSessionManager(bool inhibited) {
        m_session = CSessionBusMock::StartMock(
            kSession, kSessionPath, kSession,
            QStringLiteral("mock.AddProperty(MAIN_IFACE, 'Inhibited', dbus.Boolean(%1))\n"
                           "mock.AddMethod(MAIN_IFACE, 'IsInhibited', 'u', 'b', "
                           "\"ret = args[0] == 8 and self.Get('%2', 'Inhibited')\")")
                .arg(inhibited ? QStringLiteral("True") : QStringLiteral("False"), kSession));
        ASSERT_TRUE(m_session);
    }
    void Set(const QString& service, const QString& path, const QString& name,
             const QVariant& value) {
        Call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Set"), {service, name, QVariant::fromValue(QDBusVariant(value))});
    }
    // Replaces a method of a stand-in.
    void Redefine(const QString& service, const QString& path, const QString& method,
                  const QString& in, const QString& out, const QString& code) {
        Call(service, path, kMock, QStringLiteral("AddMethod"), {service, method, in, out, code});
    }

    CGnomeIdlePresence& Start(CGnomeIdlePresence::Asks asks) {
        m_presence = std::make_unique<CGnomeIdlePresence>(m_bus, asks);
        m_presence->Start();
        EXPECT_TRUE(AwaitCondition([&] { return m_presence->settled(); }));
        return *m_presence;
    }
    // Reads as the ticks do, until done holds for a reading.
    bool ReadUntil(const std::function<bool(const PresenceReading&)>& done) {
        return AwaitCondition([&] { return done(m_presence->Read()); });
    }

    std::unique_ptr<QProcess> m_mutter;
    std::unique_ptr<QProcess> m_session;
    std::unique_ptr<CGnomeIdlePresence> m_presence;
};

TEST_F(GnomeIdlePresenceTest, TellsMuttersIdleTimeAgedAndTheSessionsInhibitor) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(42000));
    ASSERT_NO_FATAL_FAILURE(StartSessionManager(true));
    QElapsedTimer since;
    since.start();
    CGnomeIdlePresence& presence = Start(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    ASSERT_TRUE(presence.tellsIdleTime()) << presence.idleTimeStatus();
    ASSERT_TRUE(presence.tellsInhibitors()) << presence.inhibitorsStatus();
    const PresenceReading first = presence.Read();
    ASSERT_TRUE(first.msSinceInput.has_value());
    // Mutter said 42 s when asked; by the read, at most the time since has been added.
    EXPECT_GE(*first.msSinceInput, 42000);
    EXPECT_LE(*first.msSinceInput, 42000 + since.elapsed());
    EXPECT_TRUE(first.idleInhibited);
    EXPECT_FALSE(first.locked || first.suspending);

    // Input, and the video ends: the next replies say so.
    Set(kMutter, kMutterPath, QStringLiteral("Idle"), QVariant::fromValue(qulonglong(300)));
    Set(kSession, kSessionPath, QStringLiteral("Inhibited"), false);
    EXPECT_TRUE(ReadUntil([](const PresenceReading& reading) {
        return reading.msSinceInput && *reading.msSinceInput < 42000 && !reading.idleInhibited;
    }));
    EXPECT_GE(*presence.Read().msSinceInput, 300);
    EXPECT_EQ(presence.idleTimeStatus(), "org.gnome.Mutter.IdleMonitor GetIdletime: followed");
    EXPECT_EQ(presence.inhibitorsStatus(), "org.gnome.SessionManager IsInhibited(8): followed");
}

// A service that stops answering must not leave its last word standing: the idle time would grow
// into "away" and an inhibitor would count a video long over.
TEST_F(GnomeIdlePresenceTest, AReplyOlderThanTwoTicksIsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(1000));
    ASSERT_NO_FATAL_FAILURE(StartSessionManager(true));
    Start(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    ASSERT_TRUE(ReadUntil([](const PresenceReading& reading) {
        return reading.msSinceInput && reading.idleInhibited;
    }));
    Redefine(kMutter, kMutterPath, QStringLiteral("GetIdletime"), QString(), QStringLiteral("t"),
             QStringLiteral("import time; time.sleep(30); ret = 1"));
    Redefine(kSession, kSessionPath, QStringLiteral("IsInhibited"), QStringLiteral("u"),
             QStringLiteral("b"), QStringLiteral("import time; time.sleep(30); ret = True"));
    EXPECT_TRUE(ReadUntil([](const PresenceReading& reading) {
        return !reading.msSinceInput && !reading.idleInhibited;
    }));
}

// Someone at the keyboard is credited whatever the inhibitors say, so they are not asked then.
TEST_F(GnomeIdlePresenceTest, AsksTheInhibitorsOnlyWhenTheIdleTimeCanMatter) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(50));
    ASSERT_NO_FATAL_FAILURE(StartSessionManager(true));
    // The session manager counts the questions in its Asked property.
    Call(kSession, kSessionPath, kMock, QStringLiteral("AddProperty"),
         {kSession, QStringLiteral("Asked"),
          QVariant::fromValue(QDBusVariant(QVariant::fromValue(qint32(0))))});
    Redefine(kSession, kSessionPath, QStringLiteral("IsInhibited"), QStringLiteral("u"),
             QStringLiteral("b"),
             QStringLiteral("self.Set('%1', 'Asked', dbus.Int32(self.Get('%1', 'Asked') + 1)); "
                            "ret = args[0] == 8 and self.Get('%1', 'Inhibited')")
                 .arg(kSession));
    const auto asked = [&] {
        const QDBusMessage reply =
            Call(kSession, kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {kSession, QStringLiteral("Asked")});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toInt();
    };
    // Ticks 1.2 s apart: a reading of 50 ms since the last input is far below a tick.
    const auto tick = [&] {
        const PresenceReading reading = m_presence->Read();
        AwaitCondition([] { return false; }, 1200);
        return reading;
    };
    Start(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    ASSERT_EQ(asked(), 1);  // once at start
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(asked(), 1);
    ASSERT_TRUE(tick().msSinceInput.has_value());

    Set(kMutter, kMutterPath, QStringLiteral("Idle"), QVariant::fromValue(qulonglong(60000)));
    tick();
    const PresenceReading away = tick();
    EXPECT_GE(away.msSinceInput.value_or(0), 60000);
    EXPECT_TRUE(away.idleInhibited);
    EXPECT_GE(asked(), 2);
}

TEST_F(GnomeIdlePresenceTest, OnX11OnlyTheInhibitorsAreAsked) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(5000));
    ASSERT_NO_FATAL_FAILURE(StartSessionManager(true));
    // Mutter notes any question in its Asked property.
    Call(kMutter, kMutterPath, kMock, QStringLiteral("AddProperty"),
         {kMutter, QStringLiteral("Asked"), QVariant::fromValue(QDBusVariant(false))});
    Redefine(kMutter, kMutterPath, QStringLiteral("GetIdletime"), QString(), QStringLiteral("t"),
             QStringLiteral("self.Set('%1', 'Asked', True); ret = 1").arg(kMutter));
    CGnomeIdlePresence& presence = Start(CGnomeIdlePresence::Asks::kInhibitorsOnly);
    int reads = 0;
    EXPECT_TRUE(ReadUntil([&](const PresenceReading& reading) {
        EXPECT_FALSE(reading.msSinceInput.has_value());
        return ++reads >= 10 && reading.idleInhibited;
    }));
    EXPECT_FALSE(presence.tellsIdleTime());
    EXPECT_EQ(presence.idleTimeStatus(), "not asked");
    const QDBusMessage asked =
        Call(kMutter, kMutterPath, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {kMutter, QStringLiteral("Asked")});
    ASSERT_EQ(asked.arguments().size(), 1);
    EXPECT_FALSE(asked.arguments().front().value<QDBusVariant>().variant().toBool());
}

TEST_F(GnomeIdlePresenceTest, ServicesAbsentAtStartArriveAndLeave) {
    testing::internal::CaptureStderr();
    CGnomeIdlePresence& presence = Start(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(presence.idleTimeStatus(),
              "org.gnome.Mutter.IdleMonitor GetIdletime: not on the session bus");
    EXPECT_EQ(presence.inhibitorsStatus(),
              "org.gnome.SessionManager IsInhibited(8): not on the session bus");
    PresenceReading reading = presence.Read();
    EXPECT_FALSE(reading.msSinceInput.has_value() || reading.idleInhibited);

    ASSERT_NO_FATAL_FAILURE(StartSessionManager(true));
    ASSERT_NO_FATAL_FAILURE(StartMutter(7000));
    EXPECT_TRUE(ReadUntil([](const PresenceReading& r) {
        return r.msSinceInput && *r.msSinceInput >= 7000 && r.idleInhibited;
    }));

    CSessionBusMock::StopMock(m_session, kSession);
    CSessionBusMock::StopMock(m_mutter, kMutter);
    ASSERT_TRUE(AwaitCondition([&] { return !presence.tellsIdleTime(); }));
    reading = presence.Read();
    EXPECT_FALSE(reading.msSinceInput.has_value() || reading.idleInhibited);
    EXPECT_EQ(presence.idleTimeStatus(),
              "org.gnome.Mutter.IdleMonitor GetIdletime: left the session bus");
}

TEST_F(GnomeIdlePresenceTest, AnAnswerOfTheWrongTypeTellsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(1000));
    Redefine(kMutter, kMutterPath, QStringLiteral("GetIdletime"), QString(), QStringLiteral("s"),
             QStringLiteral("ret = '1000'"));
    CGnomeIdlePresence& presence = Start(CGnomeIdlePresence::Asks::kIdleTimeAndInhibitors);
    EXPECT_FALSE(presence.Read().msSinceInput.has_value());
    EXPECT_EQ(presence.idleTimeStatus(),
              "org.gnome.Mutter.IdleMonitor GetIdletime: an answer of the wrong type (s)");
}

}  // namespace
}  // namespace vesmar
