// Watching as the media players tell it, where no desktop inhibitor can be asked: a player on the
// session bus (org.mpris.MediaPlayer2.*) whose PlaybackStatus is "Playing" and that belongs to
// the program of the focused window counts as someone watching. A player of another program,
// music playing in the background, does not.
//
// A player belongs to the focused program when the process that owns its bus name (asked of the
// bus with GetConnectionUnixProcessID) is the focused window's process or one below it in the
// process tree (a browser's or a launcher's child), or when the player's desktop entry names the
// focused program. Running the same executable is not enough: two programs on one interpreter
// (python3, java, node) are not one program.
//
// The players are found once with ListNames and then followed: NameOwnerChanged for players
// coming and going, PropertiesChanged for their status. A reading only compares what those left
// with the focused program; it never waits on the bus.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FocusedProgram.h"
#include "platform/InhibitorAwareIdle.h"
#include "platform/WindowSystem.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace vesmar {

class CMprisWatch : public QObject, public IInhibitorSource {
    Q_OBJECT

  public:
    // bus is the session bus or, in tests, a private one; processes names a player's executable;
    // focus is what the recorder last saw focused. Both must outlive this. Nothing before Start.
    CMprisWatch(QDBusConnection bus, IProcessInfo& processes, const CFocusedProgramNote& focus);
    ~CMprisWatch() override;
    CMprisWatch(const CMprisWatch&) = delete;
    CMprisWatch& operator=(const CMprisWatch&) = delete;

    // Subscribes to the bus's and the players' signals and lists the players; returns at once.
    void Start();

    // Never blocks: idleInhibited when a playing player belongs to the focused program.
    PresenceReading Read() override;

    // Runs the event loop until settled(), for at most timeoutMs; for --diagnose. True if settled.
    bool WaitUntilSettled(int timeoutMs);
    // Every player known has told its process and status (or is known to be gone).
    bool settled() const;
    // The players are followed (there is a session bus that lists them).
    bool answering() const override { return m_bListed && m_strError.empty(); }
    // The players tell nothing of the other inhibitors.
    bool complete() const override { return false; }
    // One line for --diagnose: how many players are followed, or why none can be.
    std::string status() const override;

  signals:
    void Settled();

  private slots:
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated, const QDBusMessage& signal);

  private:
    struct Player {
        QString owner;  // the unique name that holds the player's name
        std::optional<ProcessId> pid;
        std::u16string program;
        std::vector<ProcessId> lineage;  // pid and the processes above it
        std::u16string desktopEntry;     // the player's own, when it gives one
        bool playing = false;
        int pendingCalls = 0;
        // Bumped when the name changes hands, so that replies about the old owner are dropped.
        std::uint64_t generation = 0;
    };

    void OnListed(QDBusPendingCallWatcher* call);
    void Follow(const QString& name, const QString& owner);
    // Sends call about the named player, counted as pending until its reply; handle gets the
    // player and the reply unless the name was dropped or changed hands meanwhile.
    void Ask(const QString& name, Player& player, const QDBusMessage& call,
             std::function<void(Player&, const QDBusPendingCall&)> handle);
    void AskProcess(const QString& name, Player& player);
    void AskStatus(const QString& name, Player& player);
    void AskDesktopEntry(const QString& name, Player& player);
    void Finished(const QString& name, std::uint64_t generation);
    bool BelongsToFocus(const Player& player, const FocusedProgram& focus) const;

    QDBusConnection m_bus;
    IProcessInfo& m_processes;
    const CFocusedProgramNote& m_focus;
    bool m_bStarted = false;
    bool m_bListed = false;
    std::string m_strError;
    std::uint64_t m_nextGeneration = 1;
    std::map<QString, Player> m_players;  // by the player's well-known name
};

}  // namespace vesmar
