/*
 * Runs one private dbus-daemon per test program and python3-dbusmock services on it. SetUpOnce
 * makes the application object, looks for dbus-daemon and a python3 that imports dbusmock, starts
 * the daemon and keeps the address it prints; Connect, StartDbusmock and StopMock all use that
 * address. StartMock writes a dbusmock template from a Python body and hands it to StartDbusmock,
 * which waits until the name appears on the bus; StopMock waits until the name has left.
 * AwaitCondition runs the event loop between checks, so D-Bus replies and signals arrive while
 * tests wait.
 */
#include "SessionBusMock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace vesmar {

// done is checked before the deadline, so a condition that already holds returns true at once.
// Each pass processes events for at most 20 ms, so an expired deadline is noticed soon after.
bool AwaitCondition(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void CSessionBusMock::SetUpOnce(const char* programName) {
    // Static because QCoreApplication needs argc and argv to stay valid for its whole life, and
    // that object is never deleted.
    static int argc = 1;
    static char name[64];
    static char* argv[] = {name, nullptr};
    // Copies at most 63 characters and always ends name with a terminating zero.
    qstrncpy(name, programName, sizeof name);
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        s_whyNot = "no dbus-daemon (package dbus)";
        return;
    }
    // The python3 first on the path may be one of the user's own, without Debian's modules.
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        // The import exits 0 only where the dbusmock module is installed.
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            s_python = python;
            break;
        }
    }
    if (s_python.isEmpty()) {
        s_whyNot = "no python3 with the dbusmock module (package python3-dbusmock)";
        return;
    }
    // Set before the daemon starts, so the fixture fails rather than skips when the tools exist
    // but the bus does not come up.
    s_toolsInstalled = true;
    s_daemon = new QProcess;
    // --nofork keeps the daemon a child that kill ends. --print-address=1 writes its address to
    // stdout as one line.
    s_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
    // A cold start on a loaded machine takes a second or two: 30 s of room.
    if (s_daemon->waitForReadyRead(30000)) {
        // Trimmed to drop the line's newline; an empty address is what marks every later test to
        // skip or fail.
        s_address = QString::fromLatin1(s_daemon->readLine()).trimmed();
    }
    if (s_address.isEmpty()) {
        s_whyNot = "the private dbus-daemon printed no address within 30 s";
    }
}

void CSessionBusMock::TearDownOnce() {
    // Returns when SetUpOnce stopped before starting a daemon.
    if (s_daemon == nullptr) return;
    s_daemon->kill();
    s_daemon->waitForFinished();
    delete s_daemon;
    s_daemon = nullptr;
    // Cleared so address() again reports no bus.
    s_address.clear();
}

QDBusConnection CSessionBusMock::Connect() {
    // A fresh random connection name each time, since connectToBus with a name already in use
    // returns that existing connection.
    return QDBusConnection::connectToBus(s_address, QUuid::createUuid().toString());
}

std::unique_ptr<QProcess> CSessionBusMock::StartMock(const QString& name, const QString& path,
                                                     const QString& interface,
                                                     const QString& load) {
    // Static, so one folder serves all mocks and is removed at program exit. The counter gives
    // each template its own file: mock1.py, mock2.py, and so on.
    static QTemporaryDir s_templates;
    static int s_count = 0;
    const QString file = s_templates.filePath(QStringLiteral("mock%1.py").arg(++s_count));
    QFile text(file);
    if (!text.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << file.toStdString();
        return nullptr;
    }
    QString body = load;
    // Every line of load must sit inside the load function's body. "a\nb" becomes "a\n    b", and
    // the template puts four spaces before the first line.
    body.replace(u'\n', QStringLiteral("\n    "));
    text.write(QStringLiteral("import dbus\nBUS_NAME = '%1'\nMAIN_OBJ = '%2'\nMAIN_IFACE = '%3'\n"
                              "SYSTEM_BUS = False\n\ndef load(mock, parameters):\n    %4\n")
                   .arg(name, path, interface, body)
                   .toUtf8());
    text.close();
    return StartDbusmock({QStringLiteral("--template"), file}, name);
}

std::unique_ptr<QProcess> CSessionBusMock::StartDbusmock(const QStringList& arguments,
                                                         const QString& name, Bus bus) {
    auto mock = std::make_unique<QProcess>();
    // The user's environment is kept, with only the chosen bus address replaced, so the mock joins
    // the private daemon.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(bus == Bus::kSystem ? QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")
                                           : QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       s_address);
    mock->setProcessEnvironment(environment);
    // It logs every call on stdout; its errors go to the test's output.
    mock->setStandardOutputFile(QProcess::nullDevice());
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock->start(s_python,
                QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    // A connection of its own, disconnected right after, so the check's connection outlives no
    // call. isServiceRegistered blocks for each answer.
    QDBusConnection watcher = Connect();
    const bool up =
        AwaitCondition([&] { return watcher.interface()->isServiceRegistered(name).value(); });
    QDBusConnection::disconnectFromBus(watcher.name());
    EXPECT_TRUE(up) << "dbusmock did not come up as " << name.toStdString();
    // A null pointer is what callers test for failure.
    if (!up) return nullptr;
    return mock;
}

void CSessionBusMock::StopMock(std::unique_ptr<QProcess>& mock, const QString& name) {
    if (!mock) return;
    // A polite end first; kill only after five seconds without exit.
    mock->terminate();
    if (!mock->waitForFinished(5000)) mock->kill();
    mock->waitForFinished();
    // Leaves the caller's pointer null, so a second StopMock on the same mock, as a fixture's
    // TearDown after a test's own stop, returns at once.
    mock.reset();
    QDBusConnection watcher = Connect();
    EXPECT_TRUE(
        AwaitCondition([&] { return !watcher.interface()->isServiceRegistered(name).value(); }));
    QDBusConnection::disconnectFromBus(watcher.name());
}

QDBusMessage CSessionBusMock::Call(QDBusConnection& connection, const QString& service,
                                   const QString& path, const QString& interface,
                                   const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // Blocks up to ten seconds. An error reply or a timeout fails the test, but the reply is still
    // returned.
    const QDBusMessage reply = connection.call(call, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << method.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply;
}

}  // namespace vesmar
