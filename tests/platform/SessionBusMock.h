// A private dbus-daemon for the session-bus sources' tests, and python3-dbusmock services on it:
// the daemon is started once per test program, each service per test. Tests skip without
// dbus-daemon or python3-dbusmock.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace vesmar {

// Runs the event loop until done() holds or the time is up; true when it held.
bool AwaitCondition(const std::function<bool()>& done, int timeoutMs = 10000);

class CSessionBusMock {
  public:
    // Starts the application object and the daemon; empty address() when either tool is missing.
    static void SetUpOnce(const char* programName);
    static void TearDownOnce();
    static const QString& address() { return s_address; }

    // A fresh connection of the test's own to the private bus.
    static QDBusConnection Connect();

    // dbusmock serving name with one object at path of interface; waits until it owns the name.
    // load is the Python body of a template's load(mock, parameters), run before the name is
    // taken, so that no call finds the service half made. Empty on failure (also reported as a
    // test failure).
    static std::unique_ptr<QProcess> StartMock(const QString& name, const QString& path,
                                               const QString& interface, const QString& load);
    // Ends a mock and waits until its name has left the bus.
    static void StopMock(std::unique_ptr<QProcess>& mock, const QString& name);

    // A blocking call from connection; fails the test on an error reply.
    static QDBusMessage Call(QDBusConnection& connection, const QString& service,
                             const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments);

  private:
    static inline QString s_address;
    static inline QString s_python;
    static inline QProcess* s_daemon = nullptr;
};

}  // namespace vesmar
