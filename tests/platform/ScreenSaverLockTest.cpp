// The screen savers' lock against python3-dbusmock services on a private session bus, for each
// name Vesmar follows: the state read at start and followed through ActiveChanged, a look-alike
// signal from another program, the service leaving and another taking its name, a service that
// is absent, and no bus at all.
#include "platform/linux/ScreenSaverLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusVariant>
#include <QObject>
#include <memory>
#include <optional>
#include <ostream>

#include "SessionBusMock.h"

namespace vesmar {

// Names the service in the test's messages.
void PrintTo(const ScreenSaverService& service, std::ostream* out) { *out << service.service; }

// Hears every ActiveChanged that reaches the connection, from whoever sent it.
class ActiveChangedProbe : public QObject {
    Q_OBJECT

  public:
    // Counts deliveries on the connection it is attached to; nothing resets it.
    int heard = 0;

  public slots:
    void OnActiveChanged(bool) { ++heard; }
};

namespace {

// dbusmock's control interface, used to add properties and methods and to emit signals on the
// mock's object.
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

class ScreenSaverLockTest
    : public CSessionBusFixture<::testing::TestWithParam<ScreenSaverService>> {
  protected:
    // Runs once before any SetUp of the suite; the fixture's SetUp skips or fails each test when
    // this left no bus address.
    static void SetUpTestSuite() { CSessionBusMock::SetUpOnce("screen_saver_lock_test"); }

    // The lock is destroyed first so it stops using m_bus before the mock leaves the bus and the
    // fixture closes the connections. StopMock returns at once when a test already stopped the
    // saver.
    void TearDown() override {
        m_lock.reset();
        CSessionBusMock::StopMock(m_saver, service());
        CSessionBusFixture::TearDown();
    }

    // The parameter's fields are plain char strings, read here as Latin-1.
    QString service() const { return QString::fromLatin1(GetParam().service); }
    QString path() const { return QString::fromLatin1(GetParam().path); }
    QString interface() const { return QString::fromLatin1(GetParam().interface); }

    // The screen saver, its screen locked or not, answering GetActive from its Active property.
    void StartSaver(bool active) {
        // %1 becomes the Python literal True or False. GetActive reads the Active property rather
        // than a fixed value, so it follows later Set calls.
        m_saver = CSessionBusMock::StartMock(
            service(), path(), interface(),
            QStringLiteral("mock.AddProperty(MAIN_IFACE, 'Active', dbus.Boolean(%1))\n"
                           "mock.AddMethod(MAIN_IFACE, 'GetActive', '', 'b', "
                           "\"ret = self.Get('%2', 'Active')\")")
                .arg(active ? QStringLiteral("True") : QStringLiteral("False"), interface()));
        // A fatal failure here ends only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_saver);
    }
    // What the screen saver does when the screen locks or unlocks.
    void SetActive(bool active) {
        // The property is set before the signal is sent, so any GetActive asked after
        // ActiveChanged already answers with the new value.
        Call(service(), path(), QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Set"),
             {interface(), QStringLiteral("Active"), QVariant::fromValue(QDBusVariant(active))});
        MockCall(QStringLiteral("EmitSignal"), {interface(), QStringLiteral("ActiveChanged"),
                                                QStringLiteral("b"), QVariantList{active}});
    }
    void MockCall(const QString& method, const QVariantList& arguments) {
        Call(service(), path(), kMock, method, arguments);
    }

    // Replaces any earlier lock. EXPECT rather than ASSERT, since a reference must still be
    // returned; the status is printed when settling times out.
    CScreenSaverLock& StartLock() {
        m_lock = std::make_unique<CScreenSaverLock>(m_bus, GetParam());
        m_lock->Start();
        EXPECT_TRUE(AwaitCondition([&] { return m_lock->settled(); })) << m_lock->status();
        return *m_lock;
    }

    std::unique_ptr<QProcess> m_saver;
    std::unique_ptr<CScreenSaverLock> m_lock;
};

TEST_P(ScreenSaverLockTest, ReadsTheLockAtStartAndFollowsItsChanges) {
    ASSERT_NO_FATAL_FAILURE(StartSaver(true));
    CScreenSaverLock& lock = StartLock();
    ASSERT_TRUE(lock.followsLock()) << lock.status();
    EXPECT_NE(lock.status().find(GetParam().service), std::string::npos) << lock.status();
    PresenceReading reading = lock.Read();
    EXPECT_TRUE(reading.locked);
    // A lock reading sets only locked; the other fields stay zero or false.
    EXPECT_FALSE(reading.msSinceInput || reading.idleInhibited || reading.suspending);

    SetActive(false);
    // The signal reaches the lock only while events are processed, so the new state is awaited
    // rather than read at once.
    ASSERT_TRUE(AwaitCondition([&] { return !lock.Read().locked; }));
    SetActive(true);
    ASSERT_TRUE(AwaitCondition([&] { return lock.Read().locked; }));
    SetActive(false);
    ASSERT_TRUE(AwaitCondition([&] { return !lock.Read().locked; }));
}

TEST_P(ScreenSaverLockTest, ALookAlikeSignalFromAnotherProgramChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartSaver(false));
    CScreenSaverLock& lock = StartLock();
    ASSERT_TRUE(lock.followsLock()) << lock.status();
    // The probe hears the look-alike on the same connection: once it has, the lock has been
    // given its chance to take it.
    ActiveChangedProbe probe;
    // An empty service matches ActiveChanged from any sender on m_bus, the connection the lock
    // uses.
    ASSERT_TRUE(m_bus.connect(QString(), path(), interface(), QStringLiteral("ActiveChanged"),
                              &probe, SLOT(OnActiveChanged(bool))));
    QDBusMessage lookalike =
        QDBusMessage::createSignal(path(), interface(), QStringLiteral("ActiveChanged"));
    lookalike.setArguments({true});
    // Sent from m_control, a connection other than the one owning the service's name.
    ASSERT_TRUE(m_control.send(lookalike));
    ASSERT_TRUE(AwaitCondition([&] { return probe.heard == 1; }));
    // The lock started unlocked, so a lock that took the look-alike would now read locked.
    EXPECT_FALSE(lock.Read().locked);

    // The owner's own word still counts.
    SetActive(true);
    EXPECT_TRUE(AwaitCondition([&] { return lock.Read().locked; }));
}

TEST_P(ScreenSaverLockTest, ForgetsTheLockWhenTheServiceLeavesAndAsksTheNextOwner) {
    ASSERT_NO_FATAL_FAILURE(StartSaver(true));
    CScreenSaverLock& lock = StartLock();
    ASSERT_TRUE(lock.Read().locked);

    // StopMock returns only after the name has left the bus; the lock learns of it asynchronously,
    // hence the wait that follows.
    CSessionBusMock::StopMock(m_saver, service());
    ASSERT_TRUE(AwaitCondition([&] { return !lock.followsLock(); }));
    EXPECT_FALSE(lock.Read().locked);
    EXPECT_NE(lock.status().find("left the session bus"), std::string::npos) << lock.status();

    // A new mock under the same name, started locked. The lock is expected to ask this owner again
    // without being restarted.
    ASSERT_NO_FATAL_FAILURE(StartSaver(true));
    EXPECT_TRUE(AwaitCondition([&] { return lock.followsLock() && lock.Read().locked; }))
        << lock.status();
}

TEST_P(ScreenSaverLockTest, AnAbsentServiceSaysSoAndNothingElse) {
    // Captures stderr from here on, so the empty check below covers any warning printed while
    // starting against an absent service.
    testing::internal::CaptureStderr();
    CScreenSaverLock& lock = StartLock();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(lock.followsLock());
    // Example: for the service org.gnome.ScreenSaver the expected status is
    // "org.gnome.ScreenSaver: not on the session bus".
    EXPECT_EQ(lock.status(), std::string(GetParam().service) + ": not on the session bus");
    EXPECT_FALSE(lock.Read().locked);
}

// Each test runs once for each of the three services.
INSTANTIATE_TEST_SUITE_P(Services, ScreenSaverLockTest,
                         ::testing::Values(kGnomeShellScreenShield, kGnomeScreenSaver,
                                           kFreedesktopScreenSaver),
                         [](const ::testing::TestParamInfo<ScreenSaverService>& info) {
                             QString name = QString::fromLatin1(info.param.service);
                             // Test names may not contain dots, so org.gnome.ScreenSaver becomes
                             // orggnomeScreenSaver.
                             return name.remove(u'.').toStdString();
                         });

// A plain test without the fixture, so it makes its own application object when none exists yet;
// the optional destroys only one made here.
TEST(ScreenSaverLockNoBusTest, WithoutASessionBusSaysSo) {
    int argc = 1;
    char name[] = "screen_saver_lock_test";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr) app.emplace(argc, argv);
    // The socket path does not exist, so the connection never connects.
    CScreenSaverLock lock(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vesmar-test-bus"),
                                      QStringLiteral("nowhere")),
        kGnomeScreenSaver);
    lock.Start();
    // Settled straight after Start without running the event loop: with no bus, nothing is left to
    // wait for.
    EXPECT_TRUE(lock.settled());
    EXPECT_EQ(lock.status(), "org.gnome.ScreenSaver: no session bus");
    EXPECT_FALSE(lock.Read().locked);
    // Drops the named connection so a later test can use the name "nowhere" again.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}  // namespace
}  // namespace vesmar

#include "ScreenSaverLockTest.moc"
