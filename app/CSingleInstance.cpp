#include "app/CSingleInstance.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace vesmar {
namespace {

// A later start writes "activate", optionally a space and its launcher's token, then a newline.
// (Programs before the token was passed wrote the bare line; both forms are understood.)
constexpr char kActivate[] = "activate";
// Tokens seen in practice are a UUID or a startup id of well under 200 bytes.
constexpr qsizetype kMaxTokenBytes = 512;
// Anything longer than the longest request is not one.
constexpr qsizetype kMaxRequestBytes = kMaxTokenBytes + 16;
// How long a later start keeps trying while the first one is still starting up.
constexpr int kConnectPatienceMs = 5000;
// How long the first one waits for a started request to be finished.
constexpr int kRequestPatienceMs = 2000;

bool IsToken(const QByteArray& text) {
    return !text.isEmpty() && text.size() <= kMaxTokenBytes &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

CSingleInstance::CSingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      m_strFolder(folder),
      m_strSocket(folder + QStringLiteral("/vesmar.socket")),
      m_pLock(std::make_unique<QLockFile>(folder + QStringLiteral("/vesmar.lock"))) {}

CSingleInstance::~CSingleInstance() = default;

QByteArray CSingleInstance::LauncherActivationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) return IsToken(value) ? value : QByteArray();
    }
    return {};
}

void CSingleInstance::BringToFront(QWidget& window, const QByteArray& token) {
    if (window.isMinimized()) window.showNormal();
    window.show();
    window.raise();
    // Qt's Wayland plugin sends the token in XDG_ACTIVATION_TOKEN with the next activation
    // request, and clears it.
    const bool passToken =
        IsToken(token) && QGuiApplication::platformName() == QLatin1String("wayland");
    if (passToken) qputenv("XDG_ACTIVATION_TOKEN", token);
    window.activateWindow();
    if (passToken) qunsetenv("XDG_ACTIVATION_TOKEN");  // spent, or useless here
}

bool CSingleInstance::Claim(const QByteArray& activationToken) {
    // An empty folder would put the lock at the root of the file system.
    if (m_strFolder.isEmpty()) {
        m_strFailure = QStringLiteral("There is no private folder for Vesmar's lock file.");
        return false;
    }
    // The lock is held for the whole run, so its age says nothing: only a lock whose program
    // has died counts as stale, and that one is taken over at once.
    m_pLock->setStaleLockTime(0);
    if (!m_pLock->tryLock(0)) {
        if (const QString why = LockFailure(); !why.isEmpty()) {
            m_strFailure = why;
            return false;
        }
        if (!NotifyRunningInstance(activationToken)) {
            m_strFailure = QStringLiteral("Vesmar is already running but does not answer on %1.")
                               .arg(m_strSocket);
        }
        return false;
    }
    // Holding the lock, any socket left here belongs to a dead program.
    QLocalServer::removeServer(m_strSocket);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strSocket)) {
        // Still the only recorder, so it records; only a later start cannot reach it.
        std::fprintf(stderr,
                     "vesmar: cannot listen on %s (%s); a later start cannot raise this "
                     "window\n",
                     qPrintable(m_strSocket), qPrintable(m_pServer->errorString()));
        return true;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_pServer->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this,
                    [this, client] { ReadRequest(client); });
            // A request cut short by the peer's close still counts when it is whole.
            connect(client, &QLocalSocket::disconnected, this, [this, client] {
                ReadRequest(client);
                client->deleteLater();
            });
            // A peer that never finishes its line is not kept.
            QTimer* patience = new QTimer(client);
            patience->setSingleShot(true);
            connect(patience, &QTimer::timeout, client, &QLocalSocket::abort);
            connect(patience, &QTimer::timeout, client, &QObject::deleteLater);
            patience->start(kRequestPatienceMs);
        }
    });
    return true;
}

// Takes the request once its line is complete, the peer has closed, or too much has come;
// reads at most kMaxRequestBytes + 1 bytes.
void CSingleInstance::ReadRequest(QLocalSocket* client) {
    if (!client->canReadLine() && client->bytesAvailable() <= kMaxRequestBytes &&
        client->state() == QLocalSocket::ConnectedState) {
        return;  // more to come
    }
    QByteArray line = client->read(kMaxRequestBytes + 1);
    client->disconnectFromServer();
    if (const qsizetype end = line.indexOf('\n'); end >= 0) {
        line.truncate(end);
    } else if (line.size() > kMaxRequestBytes) {
        return;  // not a request of ours
    }
    const QByteArray command(kActivate);
    if (line == command) {
        emit activationRequested({});
    } else if (line.startsWith(command + ' ')) {
        const QByteArray token = line.mid(command.size() + 1);
        emit activationRequested(IsToken(token) ? token : QByteArray());
    }
}

QString CSingleInstance::LockFailure() const {
    const QString lock = m_strFolder + QStringLiteral("/vesmar.lock");
    switch (m_pLock->error()) {
        case QLockFile::NoError:
            return {};
        case QLockFile::LockFailedError: {
            // QLockFile has already taken over a lock whose process is gone or is another
            // program; what is left is held by a live process, and it counts only when that
            // process says it is Vesmar.
            qint64 pid = 0;
            QString host;
            QString application;
            if (m_pLock->getLockInfo(&pid, &host, &application) &&
                application == QCoreApplication::applicationName()) {
                return {};
            }
            return QStringLiteral(
                       "The lock file %1 is not held by a running Vesmar, and Vesmar "
                       "cannot take it over.")
                .arg(lock);
        }
        case QLockFile::PermissionError:
            return QStringLiteral("Vesmar may not create its lock file %1.").arg(lock);
        case QLockFile::UnknownError:
            break;
    }
    return QStringLiteral("Vesmar cannot create its lock file %1.").arg(lock);
}

bool CSingleInstance::NotifyRunningInstance(const QByteArray& activationToken) {
    QByteArray request(kActivate);
    if (IsToken(activationToken)) request += ' ' + activationToken;
    request += '\n';
    const QDeadlineTimer deadline(kConnectPatienceMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_strSocket);
        if (socket.waitForConnected(500)) {
            socket.write(request);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace vesmar
