// The screen lock and the suspends as systemd-logind tells them on the system bus: the
// Manager's PrepareForSleep(true) before a suspend or hibernate and (false) after the resume, and
// the LockedHint property of the user's session, which GNOME, KDE and light-locker set while the
// screen is locked. Everything is asked and heard through the event loop; a reading only copies
// what the signals left, so a tick never waits on the bus. No idle time: logind's idle hint is
// too coarse, the desktop's own source gives it (see CCombinedPresence).
//
// Without a system bus, without logind or without a session of this program's, the readings
// say "unlocked, awake" and status() says why; nothing is printed.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Presence.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace vesmar {

inline constexpr const char* kLogindService = "org.freedesktop.login1";

class CLogindPresence : public QObject, public IPresence {
    Q_OBJECT

  public:
    // bus is the system bus (QDBusConnection::systemBus()) or, in tests, a private one. sessionId
    // is $XDG_SESSION_ID; when it is empty or logind does not know it, logind is asked for the
    // session of this program ("auto"). Nothing happens before Start.
    CLogindPresence(QDBusConnection bus, QString sessionId);
    ~CLogindPresence() override;
    CLogindPresence(const CLogindPresence&) = delete;
    CLogindPresence& operator=(const CLogindPresence&) = delete;

    // Subscribes to the sleep signal and sends the session lookup; the answers arrive through
    // the event loop. Returns at once.
    void Start();

    // Never blocks: the state the last signals and replies left. msSinceInput is always empty.
    PresenceReading Read() override;

    // Runs the event loop until settled(), for at most timeoutMs; for --diagnose, which has no
    // loop of its own. True when settled.
    bool WaitUntilSettled(int timeoutMs);

    // The session lookup has ended, found or not, so status() is final until logind restarts.
    bool settled() const { return m_phase == Phase::kFollowing || m_phase == Phase::kUnavailable; }
    // The session's LockedHint is being followed.
    bool followsLock() const { return m_phase == Phase::kFollowing; }
    // One line for --diagnose: what is followed, or why nothing is.
    std::string status() const { return m_status; }

  signals:
    // The session lookup has just ended, found or not.
    void Settled();

  private slots:
    void OnPrepareForSleep(bool starting);
    void OnSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);
    void OnLogindArrived();
    void OnLogindGone();

  private:
    enum class Phase { kIdle, kLookingUp, kFollowing, kUnavailable };

    void LookUpSession(const QString& id);
    void OnSessionFound(QDBusPendingCallWatcher* call, const QString& id);
    void FollowSession(const QString& path);
    void ReadLockedHint();
    void OnLockedHintRead(QDBusPendingCallWatcher* call);
    void GiveUp(const std::string& why);
    void Forget();

    QDBusConnection m_bus;
    QString m_sessionId;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    Phase m_phase = Phase::kIdle;
    std::string m_status = "logind: not started";
    // Bumped whenever the lookup starts over, so that replies to an older one are dropped.
    std::uint64_t m_generation = 0;
    QString m_sessionPath;
    bool m_locked = false;
    bool m_suspending = false;
    std::uint64_t m_suspendCount = 0;
};

}  // namespace vesmar
