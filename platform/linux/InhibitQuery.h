// Whether a program holds the desktop's idle inhibitor (a video player keeping the screen on),
// asked on the session bus where the desktop keeps its inhibitors but its idle time knows
// nothing of them (an X11 session). Two services answer, the first found is used:
//
// - KDE's PowerDevil: org.kde.Solid.PowerManagement.PolicyAgent HasInhibition with
//   ChangeScreenSettings, the inhibitions that keep the screen on, which is where KDE's
//   org.freedesktop.ScreenSaver Inhibit lands. Asked again on its InhibitionsChanged and
//   PropertiesChanged signals.
// - org.freedesktop.PowerManagement.Inhibit HasInhibit (Xfce's power manager; PowerDevil too, but
//   there it tells only the inhibitors of a suspend, which a download takes, so KDE's own query
//   comes first). Followed through HasInhibitChanged.
//
// org.freedesktop.ScreenSaver itself has no query: Inhibit and UnInhibit only.
//
// Every call is asynchronous; a reading copies the last answer, so a tick never waits on the bus.
// Without a session bus or either service the readings say "not inhibited" and status() says so.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/InhibitorAwareIdle.h"

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace vesmar {

class CInhibitQuery : public QObject, public IInhibitorSource {
    Q_OBJECT

  public:
    // bus is the session bus or, in tests, a private one. Nothing happens before Start.
    explicit CInhibitQuery(QDBusConnection bus);
    ~CInhibitQuery() override;
    CInhibitQuery(const CInhibitQuery&) = delete;
    CInhibitQuery& operator=(const CInhibitQuery&) = delete;

    // Subscribes to the services' signals and asks both once; returns at once.
    void Start();

    // Never blocks: idleInhibited as the service in use last answered; nothing else is told.
    PresenceReading Read() override;

    // Runs the event loop until settled(), for at most timeoutMs; for --diagnose. True if settled.
    bool WaitUntilSettled(int timeoutMs);
    // Both services have answered (or are known to be missing) since Start.
    bool settled() const;
    // A service answers, so the desktop's word on inhibitors is known.
    bool answering() const override;
    // The service in use is KDE's, which sees every inhibitor that keeps the screen on;
    // HasInhibit misses those that went to org.freedesktop.ScreenSaver.
    bool complete() const override;
    // One line for --diagnose: the service in use, or why there is none.
    std::string status() const override;

  signals:
    void Settled();

  private slots:
    void OnChanged(const QDBusMessage& signal);

  private:
    struct Service {
        const char* name;
        const char* path;
        const char* interface;
        const char* method;
        const char* label;
        bool answered = false;  // the first answer since Start came, good or not
        bool known = false;     // it answered last time; inhibited holds its answer
        bool inhibited = false;
        bool pending = false;   // a call is out
        bool askAgain = false;  // a change came while it was out
        // Bumped when the service comes or goes, so that replies from before are dropped.
        std::uint64_t generation = 0;
    };

    void Ask(Service& service);
    void OnAnswer(Service& service, QDBusPendingCallWatcher* call);
    void OnArrived(const QString& name);
    void OnLeft(const QString& name);
    Service* Find(const QString& name);
    const Service* InUse() const;

    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    bool m_bStarted = false;
    std::string m_strNoBus;
    std::array<Service, 2> m_services;
};

}  // namespace vesmar
