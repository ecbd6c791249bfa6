#include "platform/linux/ScreenSaverLock.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace vesmar {
namespace {

// The lockers answer at once; past this one hangs, and its lock is followed by its signals only.
constexpr int kCallTimeoutMs = 5000;

std::string ErrorText(const QDBusError& error) {
    return (error.name() + QStringLiteral(": ") + error.message().trimmed()).toStdString();
}

bool IsAbsent(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

CScreenSaverLock::CScreenSaverLock(QDBusConnection bus, const ScreenSaverService& service)
    : m_bus(std::move(bus)),
      m_service(QString::fromLatin1(service.service)),
      m_path(QString::fromLatin1(service.path)),
      m_interface(QString::fromLatin1(service.interface)),
      m_status(service.service + std::string(": not started")) {}

CScreenSaverLock::~CScreenSaverLock() {
    if (m_phase == Phase::kIdle || !m_bus.isConnected()) return;
    m_bus.disconnect(m_service, m_path, m_interface, QStringLiteral("ActiveChanged"), this,
                     SLOT(OnActiveChanged(bool)));
}

void CScreenSaverLock::Start() {
    if (!m_bus.isConnected()) {
        GiveUp("no session bus");
        return;
    }
    m_watcher = std::make_unique<QDBusServiceWatcher>(m_service, m_bus,
                                                      QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            &CScreenSaverLock::OnOwnerChanged);
    // By the well-known name: the bus library delivers only what its current owner sends.
    m_bus.connect(m_service, m_path, m_interface, QStringLiteral("ActiveChanged"), this,
                  SLOT(OnActiveChanged(bool)));
    AskActive();
}

PresenceReading CScreenSaverLock::Read() {
    PresenceReading reading;
    reading.locked = m_locked;
    return reading;
}

void CScreenSaverLock::OnActiveChanged(bool active) {
    m_locked = active;
    // A service that did not answer GetActive but signals is followed all the same.
    if (m_phase != Phase::kFollowing) {
        m_phase = Phase::kFollowing;
        m_status = m_service.toStdString() + ": followed (ActiveChanged)";
        emit Settled();
    }
}

void CScreenSaverLock::AskActive() {
    m_phase = Phase::kAsking;
    m_status = m_service.toStdString() + ": asking";
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, m_path, m_interface, QStringLiteral("GetActive"));
    // A locker is never started for Vesmar's question.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    const std::uint64_t generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == m_generation) OnActiveAnswered(finished);
            });
}

void CScreenSaverLock::OnActiveAnswered(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<bool> reply = *call;
    if (reply.isError()) {
        const QDBusError error = reply.error();
        GiveUp(IsAbsent(error) ? std::string("not on the session bus")
                               : "does not answer GetActive (" + ErrorText(error) + ")");
        return;
    }
    m_locked = reply.value();
    m_phase = Phase::kFollowing;
    m_status = m_service.toStdString() + ": followed (GetActive, ActiveChanged)";
    emit Settled();
}

void CScreenSaverLock::OnOwnerChanged(const QString& /*name*/, const QString& /*oldOwner*/,
                                      const QString& newOwner) {
    // What the old owner said is over; a new one is asked afresh.
    ++m_generation;
    m_locked = false;
    if (newOwner.isEmpty()) {
        GiveUp("left the session bus");
    } else {
        AskActive();
    }
}

void CScreenSaverLock::GiveUp(const std::string& why) {
    m_phase = Phase::kUnavailable;
    m_status = m_service.toStdString() + ": " + why;
    emit Settled();
}

}  // namespace vesmar
