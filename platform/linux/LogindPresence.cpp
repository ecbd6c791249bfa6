/*
 * Follows logind through asynchronous D-Bus calls whose answers arrive through the event loop.
 * Start subscribes to PrepareForSleep and to a service watcher, then LookUpSession asks
 * GetSession. OnSessionFound then retries with "auto", gives up, or calls FollowSession, which
 * subscribes to the session's PropertiesChanged before ReadLockedHint asks for the current value.
 * OnLockedHintRead moves to kFollowing and emits Settled. Each reply handler captures m_generation
 * and does nothing once Forget has bumped it, so a logind restart or departure voids every answer
 * still in flight.
 */
#include "platform/linux/LogindPresence.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

namespace vesmar {
namespace {

constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kLockedHint[] = "LockedHint";
// logind answers at once; past this it hangs, and the lock is not followed.
constexpr int kCallTimeoutMs = 5000;

QString Latin1(const char* text) { return QString::fromLatin1(text); }

// Joins the error's name and its trimmed message as "name: message", for the status line.
std::string ErrorText(const QDBusError& error) {
    return (error.name() + QStringLiteral(": ") + error.message().trimmed()).toStdString();
}

}  // namespace

CLogindPresence::CLogindPresence(QDBusConnection bus, QString sessionId)
    : m_bus(std::move(bus)), m_sessionId(std::move(sessionId)) {}

// An object still in kIdle never ran Start and so made no subscriptions; otherwise the sleep
// subscription is dropped here and the session's property subscription through Forget.
CLogindPresence::~CLogindPresence() {
    if (m_phase == Phase::kIdle) return;
    m_bus.disconnect(Latin1(kLogindService), Latin1(kManagerPath), Latin1(kManagerInterface),
                     QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
    Forget();
}

void CLogindPresence::Start() {
    // Without a connection the phase goes straight to kUnavailable and Settled is emitted, so
    // WaitUntilSettled returns at once.
    if (!m_bus.isConnected()) {
        GiveUp("no system bus (" + ErrorText(m_bus.lastError()) +
               "); lock and sleep are not followed");
        return;
    }
    const QString service = Latin1(kLogindService);
    // The watcher reports logind registering and unregistering on the bus, which restart the
    // lookup (OnLogindArrived) or stop the following (OnLogindGone).
    m_watcher = std::make_unique<QDBusServiceWatcher>(
        service, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &CLogindPresence::OnLogindArrived);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            &CLogindPresence::OnLogindGone);
    // By the well-known name: the bus library follows its owner, so a look-alike signal from
    // another program is never delivered here, and a restarted logind is heard again.
    m_bus.connect(service, Latin1(kManagerPath), Latin1(kManagerInterface),
                  QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
    LookUpSession(m_sessionId.isEmpty() ? QStringLiteral("auto") : m_sessionId);
}

bool CLogindPresence::WaitUntilSettled(int timeoutMs) {
    // Before Start there is nothing to wait for, and once settled the answer is already known, so
    // neither case runs a loop.
    if (m_phase == Phase::kIdle || settled()) return settled();
    // The local loop handles bus replies until Settled or the deadline fires, whichever comes
    // first.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CLogindPresence::Settled, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    return settled();
}

PresenceReading CLogindPresence::Read() {
    PresenceReading reading;
    reading.locked = m_locked;
    reading.suspending = m_suspending;
    reading.suspendCount = m_suspendCount;
    return reading;
}

// Counts each entry into suspend once: a repeated PrepareForSleep(true) while already suspending
// does not bump it, so the sequence true, true, false, true gives a count of 2.
void CLogindPresence::OnPrepareForSleep(bool starting) {
    if (starting && !m_suspending) ++m_suspendCount;
    m_suspending = starting;
}

void CLogindPresence::LookUpSession(const QString& id) {
    m_phase = Phase::kLookingUp;
    m_status = "logind: looking up the session";
    QDBusMessage call =
        QDBusMessage::createMethodCall(Latin1(kLogindService), Latin1(kManagerPath),
                                       Latin1(kManagerInterface), QStringLiteral("GetSession"));
    call.setArguments({id});
    // The watcher is parented to this object and is deleted later from its own finished handler.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    // Captured with the call, so a reply arriving after Forget has bumped the generation is
    // discarded.
    const std::uint64_t generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, id](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == m_generation) OnSessionFound(finished, id);
            });
}

void CLogindPresence::OnSessionFound(QDBusPendingCallWatcher* call, const QString& id) {
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        const QDBusError error = reply.error();
        // ServiceUnknown means logind itself is absent, so a retry with "auto" would fail as well.
        if (error.type() == QDBusError::ServiceUnknown) {
            GiveUp("not on the system bus; lock and sleep are not followed");
        } else if (id != QStringLiteral("auto")) {
            // A session id from another login (a nested or inherited environment).
            LookUpSession(QStringLiteral("auto"));
        } else {
            // Even "auto" failed: the session lock cannot be followed, but the PrepareForSleep
            // subscription made in Start stays in place.
            GiveUp("no session known for this program (" + ErrorText(error) +
                   "); the lock is not followed, sleep is");
        }
        return;
    }
    FollowSession(reply.value().path());
}

void CLogindPresence::FollowSession(const QString& path) {
    // Kept so that Forget can undo the PropertiesChanged subscription on exactly this path.
    m_sessionPath = path;
    // Subscribed before the first read, so that no change falls between the two.
    m_bus.connect(Latin1(kLogindService), m_sessionPath, Latin1(kPropertiesInterface),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    ReadLockedHint();
}

void CLogindPresence::ReadLockedHint() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        Latin1(kLogindService), m_sessionPath, Latin1(kPropertiesInterface), QStringLiteral("Get"));
    call.setArguments({Latin1(kSessionInterface), Latin1(kLockedHint)});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    const std::uint64_t generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == m_generation) OnLockedHintRead(finished);
            });
}

void CLogindPresence::OnLockedHintRead(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QDBusVariant> reply = *call;
    const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
    // An error reply yields an empty QVariant, so it fails this check just like a value that is
    // not a boolean.
    if (value.metaType().id() != QMetaType::Bool) {
        const std::string why = reply.isError() ? ErrorText(reply.error()) : "not a boolean";
        // Copied before Forget, which clears m_sessionPath.
        const std::string session = m_sessionPath.toStdString();
        Forget();
        GiveUp("session " + session + " gives no LockedHint (" + why +
               "); the lock is not followed, sleep is");
        return;
    }
    m_locked = value.toBool();
    m_phase = Phase::kFollowing;
    m_status = "logind: sleep, and the lock of session " + m_sessionPath.toStdString();
    // Only here does the lookup end with the lock followed; every other ending passes through
    // GiveUp.
    emit Settled();
}

void CLogindPresence::OnSessionPropertiesChanged(const QString& interface,
                                                 const QVariantMap& changed,
                                                 const QStringList& invalidated) {
    // Only changes to the session interface matter; other interfaces on the same path are ignored.
    if (interface != Latin1(kSessionInterface)) return;
    const auto hint = changed.constFind(Latin1(kLockedHint));
    // A value carried in the signal is used at once; a property that is only invalidated is asked
    // for again, and the answer arrives later.
    if (hint != changed.constEnd() && hint->metaType().id() == QMetaType::Bool) {
        m_locked = hint->toBool();
    } else if (invalidated.contains(Latin1(kLockedHint))) {
        ReadLockedHint();
    }
}

void CLogindPresence::OnLogindArrived() {
    // A restarted logind keeps its sessions, but what it says now is read afresh.
    Forget();
    // Retries the configured id first; if logind no longer knows it, OnSessionFound falls back to
    // "auto".
    LookUpSession(m_sessionId.isEmpty() ? QStringLiteral("auto") : m_sessionId);
}

void CLogindPresence::OnLogindGone() {
    // Forget bumps the generation and resets the lock to false, so a lookup still in flight cannot
    // revive the state.
    Forget();
    // A suspend that logind announced is over or never comes without it.
    m_suspending = false;
    GiveUp("left the system bus; lock and sleep are not followed until it returns");
}

void CLogindPresence::GiveUp(const std::string& why) {
    // Settles with kUnavailable; the status string is the only record of the reason.
    m_phase = Phase::kUnavailable;
    m_status = "logind: " + why;
    emit Settled();
}

void CLogindPresence::Forget() {
    // Bumped first, so every reply still pending from an earlier lookup or read fails its
    // generation check.
    ++m_generation;
    m_locked = false;
    // With no session path, no PropertiesChanged subscription was made, so there is nothing to
    // disconnect.
    if (m_sessionPath.isEmpty()) return;
    m_bus.disconnect(Latin1(kLogindService), m_sessionPath, Latin1(kPropertiesInterface),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    m_sessionPath.clear();
}

}  // namespace vesmar
