// GNOME's word on the user being there, from the session bus: the time since the last input from
// Mutter (org.gnome.Mutter.IdleMonitor, GetIdletime on /org/gnome/Mutter/IdleMonitor/Core) and
// whether a window holds an idle inhibitor from the session manager
// (org.gnome.SessionManager.IsInhibited(8)). On X11 the X server tells the idle time, so only the
// inhibitors are asked there.
//
// A tick never waits on the bus: each Read answers from the last replies and sends the next
// questions so that their replies are in shortly before the next tick (the ticks' spacing is
// learnt from the reads). The inhibitors are asked after the idle time, and only when it is long
// enough for them to matter: a tick with recent input counts whatever they say. The idle time is
// aged by the time since its reply, which is exact while nobody touches anything; input in the
// moment between a reply and the tick shows one tick later. A reply older than two ticks is no
// answer: the idle time is then unknown and no inhibitor is held, so a hung or vanished service
// never makes the user look away.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Presence.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace vesmar {

class CGnomeIdlePresence : public QObject, public IPresence {
    Q_OBJECT

  public:
    enum class Asks { kIdleTimeAndInhibitors, kInhibitorsOnly };

    // bus is the session bus or, in tests, a private one; it must stay open while this lives.
    // Nothing happens before Start.
    CGnomeIdlePresence(QDBusConnection bus, Asks asks);
    ~CGnomeIdlePresence() override;
    CGnomeIdlePresence(const CGnomeIdlePresence&) = delete;
    CGnomeIdlePresence& operator=(const CGnomeIdlePresence&) = delete;

    // Watches the services and asks them once; the answers arrive through the event loop.
    void Start();

    // Never blocks: msSinceInput and idleInhibited from the last fresh replies.
    PresenceReading Read() override;

    // Every service asked has answered once, or is known to be absent.
    bool settled() const;
    // Mutter answers GetIdletime.
    bool tellsIdleTime() const;
    // The session manager answers IsInhibited.
    bool tellsInhibitors() const;
    // For --diagnose: what each service says, or why it says nothing, naming it.
    std::string idleTimeStatus() const;
    std::string inhibitorsStatus() const;

  signals:
    // settled() has just become true.
    void Settled();

  private:
    // One question asked of one service again and again, and what it last answered.
    struct Question {
        QString service;
        QString path;
        QString interface;
        QString method;
        QVariantList arguments;
        std::unique_ptr<QDBusServiceWatcher> watcher;
        bool absent = false;
        bool pending = false;
        // Bumped when the service comes or goes, so that an older reply is dropped.
        std::uint64_t generation = 0;
        QVariant answer;
        std::chrono::steady_clock::time_point answeredAt;
        std::string status;
    };

    void Watch(Question& question);
    void AskAll();
    void Ask(Question& question);
    void OnAnswered(Question& question, QDBusPendingCallWatcher* call);
    void OnOwnerChanged(Question& question, const QString& newOwner);
    void SettleIfDone();
    // The idle time in idle's last answer is long enough for the inhibitors to decide the tick.
    bool InhibitorsCanMatter(const Question& idle) const;
    // The answer when it is younger than two ticks, else nothing.
    std::optional<QVariant> FreshAnswer(const Question& question,
                                        std::chrono::steady_clock::time_point now) const;

    QDBusConnection m_bus;
    std::unique_ptr<Question> m_idle;
    Question m_inhibitors;
    QTimer m_nextAsk;
    bool m_started = false;
    bool m_settled = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastRead;
    std::chrono::milliseconds m_tick;
};

}  // namespace vesmar
