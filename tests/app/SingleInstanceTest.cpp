// One recorder per user: a later start finds the first, asks it for its window, and gives way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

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
    EXPECT_FALSE(later.Claim());
    EXPECT_TRUE(test::WaitUntil([&] { return raised.count() == 1; }));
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

}  // namespace
}  // namespace vesmar
