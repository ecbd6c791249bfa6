// One recorder per user: a later start finds the first, asks it for its window, and gives way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/CSingleInstance.h"
#include "tests/app/GuiTestSupport.h"

namespace vesmar {
namespace {

TEST(SingleInstanceTest, LaterStartRaisesTheFirstAndGivesWay) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    CSingleInstance first(runtime.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy raised(&first, &CSingleInstance::activationRequested);
    // The first program has been running for hours: the lock's age does not make it stale.
    QFile lock(runtime.path() + QStringLiteral("/vesmar.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600),
                                 QFileDevice::FileModificationTime));
    lock.close();

    CSingleInstance later(runtime.path());
    EXPECT_FALSE(later.Claim(QByteArrayLiteral("sway-4F2a_TIME1234")));
    EXPECT_EQ(later.failure(), QString());  // giving way is no failure
    ASSERT_TRUE(test::WaitUntil([&] { return raised.count() == 1; }));
    // The later start's token travels along, for the compositor to let the first take the focus.
    EXPECT_EQ(raised.at(0).at(0).toByteArray(), QByteArrayLiteral("sway-4F2a_TIME1234"));
}

// What reaches the first program from whatever writes to its socket: one request per line, the
// token only when it is plausible, nothing from garbage or a flood.
TEST(SingleInstanceTest, RequestsOnTheSocket) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    CSingleInstance first(runtime.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy raised(&first, &CSingleInstance::activationRequested);

    const QByteArray longest(512, 't');
    const struct {
        const char* what;
        QByteArray sent;
        std::optional<QByteArray> token;  // nullopt: no activation
    } cases[] = {
        {"bare request, as older programs send it", "activate\n", QByteArray()},
        {"request with a token", "activate abc-123\n", QByteArrayLiteral("abc-123")},
        {"cut short by the peer's close", "activate abc-123", QByteArrayLiteral("abc-123")},
        {"the longest token", "activate " + longest + "\n", longest},
        {"a token too long", "activate " + longest + "t\n", QByteArray()},
        {"a token with a control character", "activate ab\x01c\n", QByteArray()},
        {"a token with a space", "activate ab c\n", QByteArray()},
        {"another command", "quit\n", std::nullopt},
        {"activate as a prefix", "activated\n", std::nullopt},
        {"nothing", "", std::nullopt},
        {"a mebibyte without a newline", QByteArray(1 << 20, 'a'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        raised.clear();
        QLocalSocket peer;
        peer.connectToServer(runtime.path() + QStringLiteral("/vesmar.socket"));
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(c.sent);
        peer.flush();
        if (c.sent.endsWith('\n')) {
            // Complete requests are answered while the peer stays; the first one closes.
            test::WaitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 3000);
        }
        peer.disconnectFromServer();
        EXPECT_TRUE(
            test::WaitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 3000));
        // Whatever was going to arrive has arrived once a later request has been answered.
        QLocalSocket probe;
        probe.connectToServer(runtime.path() + QStringLiteral("/vesmar.socket"));
        ASSERT_TRUE(probe.waitForConnected(2000));
        probe.write("activate probe\n");
        probe.flush();
        ASSERT_TRUE(test::WaitUntil(
            [&] { return !raised.isEmpty() && raised.last().at(0).toByteArray() == "probe"; }));
        if (c.token) {
            ASSERT_EQ(raised.count(), 2);
            EXPECT_EQ(raised.at(0).at(0).toByteArray(), *c.token);
        } else {
            EXPECT_EQ(raised.count(), 1);
        }
    }
}

TEST(SingleInstanceTest, TokenFromTheLauncher) {
    const std::string longToken(2000, 'x');
    const struct {
        const char* what;
        const char* xdgToken;  // nullptr: not set
        const char* startupId;
        QByteArray expected;
    } cases[] = {
        {"none", nullptr, nullptr, QByteArray()},
        {"xdg-activation token", "kwin-f00d", nullptr, "kwin-f00d"},
        {"startup id only", nullptr, "foot-1-host-vesmar-0_TIME42", "foot-1-host-vesmar-0_TIME42"},
        {"both: the xdg-activation token", "kwin-f00d", "foot-1_TIME42", "kwin-f00d"},
        {"empty token, startup id", "", "foot-1_TIME42", "foot-1_TIME42"},
        {"a token with a newline", "abc\nactivate evil", nullptr, QByteArray()},
        {"a token of 2000 bytes", longToken.c_str(), nullptr, QByteArray()},
    };
    const QByteArray savedToken = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedId = qgetenv("DESKTOP_STARTUP_ID");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto set = [](const char* name, const char* value) {
            if (value) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        };
        set("XDG_ACTIVATION_TOKEN", c.xdgToken);
        set("DESKTOP_STARTUP_ID", c.startupId);
        EXPECT_EQ(CSingleInstance::LauncherActivationToken(), c.expected);
    }
    qputenv("XDG_ACTIVATION_TOKEN", savedToken);
    qputenv("DESKTOP_STARTUP_ID", savedId);
    if (savedToken.isEmpty()) qunsetenv("XDG_ACTIVATION_TOKEN");
    if (savedId.isEmpty()) qunsetenv("DESKTOP_STARTUP_ID");
}

// On X11 the window comes forward as before, and no token is left in the environment for the
// programs it starts.
TEST(SingleInstanceTest, BringToFrontOffWayland) {
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QWidget window;
    CSingleInstance::BringToFront(window, QByteArrayLiteral("abc-123"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
}

TEST(SingleInstanceTest, LockLeftByAProgramThatDiedIsTakenOver) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A program that has ended, and the lock file it would have left behind on a crash.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString path = runtime.path() + QStringLiteral("/vesmar.lock");
    QByteArray content;
    {
        QLockFile own(path);
        ASSERT_TRUE(own.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    content.replace(QByteArray::number(QCoreApplication::applicationPid()) + '\n',
                    QByteArray::number(endedPid) + '\n');
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();

    CSingleInstance next(runtime.path());
    EXPECT_TRUE(next.Claim());
}

// Only a lock that a live Vesmar holds means "already running". Whatever else is in the way
// is a failure to tell the user, never a quiet end; and an empty folder never puts the lock at
// the root of the file system.
TEST(SingleInstanceTest, OnlyALiveVesmarsLockGivesWay) {
    QProcess other;  // a live program that is not Vesmar
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    QByteArray ownLock;
    {
        QTemporaryDir scratch;
        QLockFile own(scratch.path() + QStringLiteral("/l"));
        ASSERT_TRUE(own.tryLock(0));
        QFile file(scratch.path() + QStringLiteral("/l"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ownLock = file.readAll();
    }
    // This program's lock file as the other program would have written it, under a name.
    auto lockOfOther = [&](const QByteArray& name) {
        QByteArray content = ownLock;
        content.replace(QByteArray::number(QCoreApplication::applicationPid()) + '\n',
                        QByteArray::number(other.processId()) + '\n');
        content.replace('\n' + QCoreApplication::applicationName().toUtf8() + '\n',
                        '\n' + name + '\n');
        return content;
    };
    const struct {
        const char* what;
        std::function<QString(const QTemporaryDir&)> prepare;  // the folder to claim in
        const char* failure;  // the start of the failure; nullptr: claimed
    } cases[] = {
        {"a lock of a live program of another name",
         [&](const QTemporaryDir& dir) {
             QFile lock(dir.path() + QStringLiteral("/vesmar.lock"));
             EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
             lock.write(lockOfOther("sleep"));
             return dir.path();
         },
         "The lock file "},
        {"a lock in Vesmar's name by a live process that is not Vesmar: stale",
         [&](const QTemporaryDir& dir) {
             QFile lock(dir.path() + QStringLiteral("/vesmar.lock"));
             EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
             lock.write(lockOfOther(QCoreApplication::applicationName().toUtf8()));
             return dir.path();
         },
         nullptr},
        {"a folder where the lock goes",
         [](const QTemporaryDir& dir) {
             EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("vesmar.lock")));
             return dir.path();
         },
         "The lock file "},
        {"a folder that does not exist",
         [](const QTemporaryDir& dir) { return dir.path() + QStringLiteral("/missing"); },
         "Vesmar "},
        {"no folder at all", [](const QTemporaryDir&) { return QString(); },
         "There is no private folder for Vesmar's lock file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        CSingleInstance instance(c.prepare(runtime));
        EXPECT_EQ(instance.Claim(), c.failure == nullptr);
        if (c.failure == nullptr) {
            EXPECT_EQ(instance.failure(), QString());
        } else {
            EXPECT_TRUE(instance.failure().startsWith(QString::fromUtf8(c.failure)))
                << instance.failure().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/vesmar.lock")));
    other.kill();
    other.waitForFinished();
}

}  // namespace
}  // namespace vesmar
