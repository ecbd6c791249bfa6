// A private dbus-daemon for the session-bus sources' tests, python3-dbusmock services on it, and
// a fixture holding each test's connections to it: the daemon is started once per test program,
// each service per test. Tests skip without dbus-daemon or python3-dbusmock (and fail so in
// CI); a bus that does not come up fails them.
#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/MissingTool.h"

namespace vesmar {

// Runs the event loop until done() holds or the time is up; true when it held.
bool AwaitCondition(const std::function<bool()>& done, int timeoutMs = 10000);

class CSessionBusMock {
  public:
    // Starts the application object and the daemon; empty address() when either tool is missing.
    static void SetUpOnce(const char* programName);
    static void TearDownOnce();
    static const QString& address() { return s_address; }
    // Why address() is empty, and whether dbus-daemon and python3-dbusmock were there.
    static const std::string& whyNot() { return s_whyNot; }
    static bool toolsInstalled() { return s_toolsInstalled; }

    // A fresh connection of the test's own to the private bus.
    static QDBusConnection Connect();

    // dbusmock serving name with one object at path of interface; waits until it owns the name.
    // load is the Python body of a template's load(mock, parameters), run before the name is
    // taken, so that no call finds the service half made. Empty on failure (also reported as a
    // test failure).
    static std::unique_ptr<QProcess> StartMock(const QString& name, const QString& path,
                                               const QString& interface, const QString& load);
    // `python3 -m dbusmock arguments`, told that the private bus is its session bus or (for a
    // system service such as logind) its system bus; waits until it owns name. Empty on failure
    // (also reported as a test failure).
    enum class Bus { kSession, kSystem };
    static std::unique_ptr<QProcess> StartDbusmock(const QStringList& arguments,
                                                   const QString& name, Bus bus = Bus::kSession);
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
    static inline std::string s_whyNot;
    static inline bool s_toolsInstalled = false;
};

// A fixture on the private bus: its tests skip without it, and each test has two connections of
// its own, m_control for the test's calls and m_bus for the code under test. The fixture's
// SetUpTestSuite calls CSessionBusMock::SetUpOnce with the program's name; a TearDown of its own
// ends what uses the connections, then calls this one.
template <class Base = ::testing::Test>
class CSessionBusFixture : public Base {
  protected:
    static void TearDownTestSuite() { CSessionBusMock::TearDownOnce(); }

    void SetUp() override {
        if (CSessionBusMock::address().isEmpty()) {
            // A tool that is not installed skips on a developer's machine; a bus that does not
            // come up although the tools are there is a fault anywhere.
            if (CSessionBusMock::toolsInstalled()) FAIL() << CSessionBusMock::whyNot();
            VESMAR_SKIP_UNLESS_CI() << CSessionBusMock::whyNot();
        }
        m_control = CSessionBusMock::Connect();
        m_bus = CSessionBusMock::Connect();
        ASSERT_TRUE(m_control.isConnected() && m_bus.isConnected());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(m_bus.name());
        QDBusConnection::disconnectFromBus(m_control.name());
    }

    // A blocking call from the test's own connection; fails the test on an error reply.
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments) {
        return CSessionBusMock::Call(m_control, service, path, interface, method, arguments);
    }

    QDBusConnection m_control{QString()};
    QDBusConnection m_bus{QString()};
};

}  // namespace vesmar
