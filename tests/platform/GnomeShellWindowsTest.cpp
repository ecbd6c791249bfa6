// The GNOME backend against a stand-in for GNOME Shell on a private session bus: the state read
// at start, the signals that follow, a look-alike signal from another program, a malformed
// payload, the Shell leaving, and what the opener makes of the extension's state.
#include "platform/gnome/GnomeShellWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <functional>

#include "platform/gnome/GnomeBackend.h"
#include "tests/support/MissingTool.h"

namespace vesmar {
namespace {

QList<QVariant> Focus(quint64 serial, quint64 window, const QString& title, int pid) {
    return {QVariant::fromValue<qulonglong>(serial), QVariant::fromValue<qulonglong>(window), title,
            QStringLiteral("test-class"), pid};
}

// Answers as GNOME Shell with Vesmar's extension would, from a thread of its own, so that the
// backend's blocking calls get their replies.
class FakeShell : public QDBusVirtualObject {
  public:
    explicit FakeShell(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QUuid::createUuid().toString())) {}
    ~FakeShell() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    // What the Shell answers; guarded, since calls are answered on the Shell's thread.
    void Set(std::function<void(FakeShell&)> change) {
        QMutexLocker lock(&m_mutex);
        change(*this);
    }
    QVariantMap extensionInfo{{"state", 1.0}, {"version", 1.0}, {"error", QString()}};
    QList<QVariant> focus = Focus(5, 11, QStringLiteral("Ünïcødé 한글 native"), 321);
    QString shellVersion = QStringLiteral("43.9");

    bool Start() {
        return m_bus.isConnected() &&
               m_bus.registerService(QString::fromLatin1(kGnomeShellService)) &&
               m_bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    }
    void Leave() { m_bus.unregisterService(QString::fromLatin1(kGnomeShellService)); }
    void Emit(const QList<QVariant>& arguments) { EmitFrom(m_bus, arguments); }
    static void EmitFrom(QDBusConnection& bus, const QList<QVariant>& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kFocusPath),
                                                         QString::fromLatin1(kFocusInterface),
                                                         QStringLiteral("FocusChanged"));
        signal.setArguments(arguments);
        bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QMutexLocker lock(&m_mutex);
        const QString member = message.member();
        QDBusMessage reply;
        if (member == QStringLiteral("GetFocus")) {
            reply = message.createReply(focus);
        } else if (member == QStringLiteral("GetExtensionInfo")) {
            reply = message.createReply(QVariant::fromValue(extensionInfo));
        } else if (member == QStringLiteral("Get")) {
            const QString name = message.arguments().value(1).toString();
            const QVariant value =
                name == QStringLiteral("ShellVersion") ? QVariant(shellVersion) : QVariant(true);
            reply = message.createReply(QVariant::fromValue(QDBusVariant(value)));
        } else {
            reply = message.createErrorReply(QDBusError::UnknownMethod, member);
        }
        connection.send(reply);
        return true;
    }

  private:
    QDBusConnection m_bus;
    QMutex m_mutex;
};

class GnomeShellWindowsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "gnome_shell_windows_test";
        static char* argv[] = {name, nullptr};
        s_app = new QCoreApplication(argc, argv);
        // The opener looks for the extension's files in the user's data folder: an empty one.
        s_dataHome = new QTemporaryDir;
        qputenv("XDG_DATA_HOME", s_dataHome->path().toLocal8Bit());
        s_shellThread = new QThread;
        s_shellThread->start();
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
        s_daemonInstalled = true;
        s_daemon = new QProcess;
        s_daemon->start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
        // A cold start on a loaded machine takes a second or two: 30 s of room.
        if (s_daemon->waitForReadyRead(30000)) {
            s_address = QString::fromLatin1(s_daemon->readLine()).trimmed();
            qputenv("DBUS_SESSION_BUS_ADDRESS", s_address.toLatin1());
        }
    }
    static void TearDownTestSuite() {
        s_shellThread->quit();
        s_shellThread->wait();
        delete s_shellThread;
        if (s_daemon != nullptr) {
            s_daemon->kill();
            s_daemon->waitForFinished();
            delete s_daemon;
        }
        delete s_dataHome;
        delete s_app;
    }

    void SetUp() override {
        if (s_address.isEmpty()) {
            if (s_daemonInstalled)
                FAIL() << "the private dbus-daemon printed no address within 30 s";
            VESMAR_SKIP_UNLESS_CI() << "no dbus-daemon (package dbus) to run a private bus";
        }
        m_shell = std::make_unique<FakeShell>(s_address);
        ASSERT_TRUE(m_shell->Start());
        m_shell->moveToThread(s_shellThread);
        m_bus = QDBusConnection::connectToBus(s_address, QUuid::createUuid().toString());
        ASSERT_TRUE(m_bus.isConnected());
    }
    void TearDown() override {
        if (m_shell) {
            m_shell->Leave();
            QDBusConnection::disconnectFromBus(m_bus.name());
        }
    }

    // Runs the event loop, as the program does between ticks, until done() or 5 s have passed.
    static bool Until(const std::function<bool()>& done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    }

    static inline QCoreApplication* s_app = nullptr;
    static inline QTemporaryDir* s_dataHome = nullptr;
    static inline QProcess* s_daemon = nullptr;
    static inline QThread* s_shellThread = nullptr;
    static inline QString s_address;
    static inline bool s_daemonInstalled = false;
    std::unique_ptr<FakeShell> m_shell;
    QDBusConnection m_bus{QString()};
};

TEST_F(GnomeShellWindowsTest, ReadsTheStateOnceThenFollowsTheSignals) {
    CGnomeShellWindows windows(m_bus, StderrLogger());
    std::string error;
    ASSERT_TRUE(windows.Start(error)) << error;
    EXPECT_EQ(windows.ForegroundWindow(), 11u);
    EXPECT_EQ(windows.Caption(11), u"Ünïcødé 한글 native");
    EXPECT_EQ(windows.WindowProcess(11), 321u);

    m_shell->Emit(Focus(6, 12, QStringLiteral("second"), 322));
    ASSERT_TRUE(Until([&] { return windows.ForegroundWindow() == 12; }));
    EXPECT_EQ(windows.Caption(12), u"second");

    // A signal sent before the reply that the backend already took says nothing new.
    m_shell->Emit(Focus(4, 13, QStringLiteral("older"), 1));
    m_shell->Emit(Focus(7, 12, QStringLiteral("second, renamed"), 322));
    ASSERT_TRUE(Until([&] { return windows.Caption(12) == u"second, renamed"; }));
    EXPECT_EQ(windows.refusedMessages(), 0);
    EXPECT_FALSE(windows.connectionLost());
}

TEST_F(GnomeShellWindowsTest, HearsOnlyTheShell) {
    CGnomeShellWindows windows(m_bus, StderrLogger());
    std::string error;
    ASSERT_TRUE(windows.Start(error)) << error;
    QDBusConnection intruder = QDBusConnection::connectToBus(s_address, QStringLiteral("intruder"));
    FakeShell::EmitFrom(intruder, Focus(100, 66, QStringLiteral("spoofed"), 1));
    m_shell->Emit(Focus(8, 14, QStringLiteral("from the Shell"), 323));
    ASSERT_TRUE(Until([&] { return windows.ForegroundWindow() == 14; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.Caption(14), u"from the Shell");
    QDBusConnection::disconnectFromBus(intruder.name());
}

TEST_F(GnomeShellWindowsTest, ForgetsTheWindowOnAPayloadItCannotRead) {
    CGnomeShellWindows windows(m_bus, StderrLogger());
    std::string error;
    ASSERT_TRUE(windows.Start(error)) << error;
    m_shell->Emit({QStringLiteral("garbage"), 1});
    ASSERT_TRUE(Until([&] { return windows.refusedMessages() == 1; }));
    EXPECT_EQ(windows.ForegroundWindow(), 0u);
    m_shell->Emit(Focus(9, 15, QStringLiteral("good again"), 324));
    ASSERT_TRUE(Until([&] { return windows.ForegroundWindow() == 15; }));
}

TEST_F(GnomeShellWindowsTest, TheShellLeavingLosesTheConnection) {
    CGnomeShellWindows windows(m_bus, StderrLogger());
    std::string error;
    ASSERT_TRUE(windows.Start(error)) << error;
    m_shell->Leave();
    EXPECT_TRUE(Until([&] { return windows.connectionLost(); }));
}

TEST_F(GnomeShellWindowsTest, RefusesToStartWithoutAGoodReply) {
    m_shell->Set([](FakeShell& shell) { shell.focus = {QStringLiteral("not a state")}; });
    CGnomeShellWindows windows(m_bus, StderrLogger());
    std::string error;
    EXPECT_FALSE(windows.Start(error));
    EXPECT_NE(error.find("not understood"), std::string::npos) << error;
}

TEST_F(GnomeShellWindowsTest, OpenerTakesOnlyAnEnabledExtensionThatAnswers) {
    BackendOpening opening = OpenGnomeBackend({}, StderrLogger());
    ASSERT_TRUE(opening.ok()) << opening.error().message;
    std::unique_ptr<IDesktopBackend> backend = std::move(opening.value());
    EXPECT_EQ(backend->Name(), "gnome");
    EXPECT_EQ(backend->ForegroundWindow(), 11u);
    backend.reset();

    // Why the opener refused, and the step it offers.
    const auto refusal = [] {
        BackendOpening refused = OpenGnomeBackend({}, StderrLogger());
        EXPECT_FALSE(refused.ok());
        return refused.ok() ? BackendError{} : std::move(refused.error());
    };
    m_shell->Set([](FakeShell& shell) { shell.extensionInfo[QStringLiteral("state")] = 2.0; });
    BackendError error = refusal();
    EXPECT_NE(error.message.find("disabled: enable it"), std::string::npos) << error.message;
    ASSERT_TRUE(error.offer);
    EXPECT_NE(error.offer->question.find("Enable"), std::string::npos);

    m_shell->Set([](FakeShell& shell) {
        shell.extensionInfo[QStringLiteral("state")] = 1.0;
        shell.focus = {QStringLiteral("not a state")};
    });
    error = refusal();
    EXPECT_NE(
        error.message.find("is enabled, but the extension's GetFocus reply is not understood"),
        std::string::npos)
        << error.message;
    EXPECT_TRUE(error.offer);

    m_shell->Set([](FakeShell& shell) { shell.extensionInfo.clear(); });
    error = refusal();
    EXPECT_NE(error.message.find("not installed"), std::string::npos) << error.message;
    ASSERT_TRUE(error.offer);
    EXPECT_NE(error.offer->question.find("Install"), std::string::npos);
}

}  // namespace
}  // namespace vesmar
