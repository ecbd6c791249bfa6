#include "app/CSingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace vesmar {
namespace {

constexpr char kActivate[] = "activate\n";
// How long a later start keeps trying while the first one is still starting up.
constexpr int kConnectPatienceMs = 5000;

}  // namespace

CSingleInstance::CSingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      m_strSocket(folder + QStringLiteral("/vesmar.socket")),
      m_pLock(std::make_unique<QLockFile>(folder + QStringLiteral("/vesmar.lock"))) {}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::RuntimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool CSingleInstance::Claim() {
    // The lock is held for the whole run, so its age says nothing: only a lock whose program
    // has died counts as stale, and that one is taken over at once.
    m_pLock->setStaleLockTime(0);
    if (!m_pLock->tryLock(0)) {
        NotifyRunningInstance();
        return false;
    }
    // Holding the lock, any socket left here belongs to a dead program.
    QLocalServer::removeServer(m_strSocket);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strSocket)) return true;  // still the only recorder; just unreachable
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_pServer->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().startsWith(QByteArrayLiteral("activate"))) {
                    emit activationRequested();
                }
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

bool CSingleInstance::NotifyRunningInstance() {
    const QDeadlineTimer deadline(kConnectPatienceMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_strSocket);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace vesmar
