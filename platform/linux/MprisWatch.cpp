/*
 * Follows the MPRIS players on the session bus through asynchronous calls. Start subscribes to
 * NameOwnerChanged and to PropertiesChanged from any sender, then sends ListNames. Each player
 * name gets a Player entry through Follow, which asks for the owner when it is not known, then for
 * the owner's process, the playback status and the desktop entry. Ask counts each call in
 * pendingCalls, and Finished emits Settled once the last outstanding call of the last known player
 * has answered. Each entry carries a generation from m_nextGeneration, so replies for an erased or
 * re-followed name are dropped; Read matches the playing entries against the focus note.
 */
#include "platform/linux/MprisWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace vesmar {
namespace {

constexpr char kBusService[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kBusInterface[] = "org.freedesktop.DBus";
constexpr char kPlayerPrefix[] = "org.mpris.MediaPlayer2.";
constexpr char kPlayerPath[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kPlaybackStatus[] = "PlaybackStatus";
constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
constexpr char kDesktopEntry[] = "DesktopEntry";
// How far up the process tree a player is followed: past any real nesting of launchers.
constexpr int kMaxLineage = 32;
// The bus and the players answer at once; a player that hangs past this counts as not playing.
constexpr int kCallTimeoutMs = 5000;

QString Latin1(const char* text) { return QString::fromLatin1(text); }

// A prefix match, so every bus name under org.mpris.MediaPlayer2. counts as a player.
bool IsPlayerName(const QString& name) { return name.startsWith(Latin1(kPlayerPrefix)); }

// Only the exact string "Playing" counts; "Paused", "Stopped" or a value that is not a string all
// read as not playing.
bool IsPlaying(const QVariant& status) {
    return status.metaType().id() == QMetaType::QString &&
           status.toString() == QStringLiteral("Playing");
}

// The parent of pid from /proc/<pid>/stat (the field after the command, which may itself hold
// spaces and parentheses); nothing when it cannot be read.
std::optional<ProcessId> ParentOf(ProcessId pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The last ')' ends the command, so a command holding ") " cannot shift the fields; "42 (a) b)
    // S 17 ..." gives the state "S" and the parent 17.
    const auto commandEnd = line.rfind(')');
    if (commandEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(commandEnd + 1));
    std::string state;
    long long parent = 0;
    // A parent of 0 or an unreadable field ends the chain.
    if (!(fields >> state >> parent) || parent <= 0) return std::nullopt;
    return static_cast<ProcessId>(parent);
}

// pid and the processes above it, init left out: every process descends from that.
std::vector<ProcessId> LineageOf(ProcessId pid) {
    std::vector<ProcessId> lineage;
    std::optional<ProcessId> next = pid;
    // Stops at init (pid 1), at a parent that cannot be read, or after kMaxLineage entries; for
    // 900 whose parent is 850, whose parent is 1, the lineage is {900, 850}.
    while (next && *next > 1 && lineage.size() < kMaxLineage) {
        lineage.push_back(*next);
        next = ParentOf(*next);
    }
    return lineage;
}

}  // namespace

CMprisWatch::CMprisWatch(QDBusConnection bus, IProcessInfo& processes,
                         const CFocusedProgramNote& focus)
    : m_bus(std::move(bus)), m_processes(processes), m_focus(focus) {}

CMprisWatch::~CMprisWatch() {
    // m_bStarted is set only on Start's connected path, so a watch that found no bus made no
    // subscriptions to undo.
    if (!m_bStarted) return;
    m_bus.disconnect(Latin1(kBusService), Latin1(kBusPath), Latin1(kBusInterface),
                     QStringLiteral("NameOwnerChanged"), this,
                     SLOT(OnNameOwnerChanged(QString, QString, QString)));
    m_bus.disconnect(QString(), Latin1(kPlayerPath), Latin1(kPropertiesInterface),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
}

void CMprisWatch::Start() {
    // With no bus the error alone makes settled() true, and Settled is emitted at once.
    if (!m_bus.isConnected()) {
        m_strError = "no session bus; media players are not followed";
        emit Settled();
        return;
    }
    m_bStarted = true;
    // Subscribed before the list is asked for, so that no player falls between the two.
    m_bus.connect(Latin1(kBusService), Latin1(kBusPath), Latin1(kBusInterface),
                  QStringLiteral("NameOwnerChanged"), this,
                  SLOT(OnNameOwnerChanged(QString, QString, QString)));
    // From any sender: each player is its own program. The sender tells which player it is.
    m_bus.connect(QString(), Latin1(kPlayerPath), Latin1(kPropertiesInterface),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    const QDBusMessage call = QDBusMessage::createMethodCall(
        Latin1(kBusService), Latin1(kBusPath), Latin1(kBusInterface), QStringLiteral("ListNames"));
    // ListNames is not tied to any generation; its reply is always handled.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                OnListed(finished);
            });
}

PresenceReading CMprisWatch::Read() {
    PresenceReading reading;
    const std::optional<FocusedProgram>& focus = m_focus.Get();
    // With nothing focused the reading stays empty, so no player inhibits idle.
    if (!focus) return reading;
    // One playing player of the focused program is enough, so the loop stops at the first.
    for (const auto& [name, player] : m_players) {
        if (player.playing && BelongsToFocus(player, *focus)) {
            reading.idleInhibited = true;
            break;
        }
    }
    return reading;
}

bool CMprisWatch::WaitUntilSettled(int timeoutMs) {
    // Before a successful Start there is nothing to wait for; settled() then reflects only the
    // error, if any.
    if (!m_bStarted || settled()) return settled();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CMprisWatch::Settled, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    return settled();
}

bool CMprisWatch::settled() const {
    // An error settles the watch for good, whatever players are known.
    if (!m_strError.empty()) return true;
    // Until ListNames has answered, the set of players is not known, even though players reported
    // by NameOwnerChanged may already be in the map.
    if (!m_bListed) return false;
    for (const auto& [name, player] : m_players) {
        if (player.pendingCalls > 0) return false;
    }
    return true;
}

std::string CMprisWatch::status() const {
    if (!m_strError.empty()) return m_strError;
    std::size_t playing = 0;
    for (const auto& [name, player] : m_players) playing += player.playing ? 1 : 0;
    // Counts every known player, including those whose answers are still pending.
    return "media players (MPRIS) of the focused window's program: " +
           std::to_string(m_players.size()) + " on the session bus, " + std::to_string(playing) +
           " playing";
}

void CMprisWatch::OnListed(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QStringList> reply = *call;
    if (reply.isError()) {
        m_strError = "the session bus lists no names (" + reply.error().message().toStdString() +
                     "); media players are not followed";
        emit Settled();
        return;
    }
    m_bListed = true;
    // Every Follow leaves at least one call pending, so the check below can succeed only when the
    // list added no player and the players already followed have all answered; otherwise Finished
    // emits Settled later.
    for (const QString& name : reply.value()) {
        // A player that arrived meanwhile is followed already, from its NameOwnerChanged.
        if (IsPlayerName(name) && m_players.find(name) == m_players.end()) Follow(name, QString());
    }
    if (settled()) emit Settled();
}

void CMprisWatch::OnNameOwnerChanged(const QString& name, const QString& /*oldOwner*/,
                                     const QString& newOwner) {
    if (!IsPlayerName(name)) return;
    // Taken before the erase, so that Settled is emitted only on the change from unsettled to
    // settled, for instance when the departing player was the last with calls pending.
    const bool wasSettled = settled();
    // Erasing and following again gives a fresh entry with a new generation, so replies about the
    // old owner are dropped; an empty new owner means the name left the bus and is only removed.
    m_players.erase(name);
    if (!newOwner.isEmpty()) Follow(name, newOwner);
    if (!wasSettled && settled()) emit Settled();
}

void CMprisWatch::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated, const QDBusMessage& signal) {
    if (interface != Latin1(kPlayerInterface)) return;
    for (auto& [name, player] : m_players) {
        // Signals are matched by the sender's unique name, so a player still waiting for its
        // GetNameOwner answer has an empty owner and receives none.
        if (player.owner != signal.service()) continue;
        const auto status = changed.constFind(Latin1(kPlaybackStatus));
        if (status != changed.constEnd()) {
            player.playing = IsPlaying(*status);
        } else if (invalidated.contains(Latin1(kPlaybackStatus))) {
            AskStatus(name, player);
        }
    }
}

void CMprisWatch::Follow(const QString& name, const QString& owner) {
    // Callers erase the name or skip known names first, so the entry here is new, with
    // pendingCalls at zero.
    Player& player = m_players[name];
    player.generation = m_nextGeneration++;
    player.owner = owner;
    if (owner.isEmpty()) {
        // Listed by name only: the owner first, since the signals name it.
        QDBusMessage call =
            QDBusMessage::createMethodCall(Latin1(kBusService), Latin1(kBusPath),
                                           Latin1(kBusInterface), QStringLiteral("GetNameOwner"));
        call.setArguments({name});
        // The three follow-up questions are sent inside this handler, before Finished takes the
        // owner call off the count, so pendingCalls never reaches zero in between and Settled
        // cannot fire early.
        Ask(name, player, call, [this, name](Player& known, const QDBusPendingCall& answer) {
            const QDBusPendingReply<QString> reply = answer;
            if (reply.isError()) {
                // Gone between the list and the question.
                const bool wasSettled = settled();
                // The entry is erased here, so the Finished that follows finds no name and does
                // nothing.
                m_players.erase(name);
                if (!wasSettled && settled()) emit Settled();
                return;
            }
            known.owner = reply.value();
            AskProcess(name, known);
            AskStatus(name, known);
            AskDesktopEntry(name, known);
        });
        return;
    }
    AskProcess(name, player);
    AskStatus(name, player);
    AskDesktopEntry(name, player);
}

void CMprisWatch::Ask(const QString& name, Player& player, const QDBusMessage& call,
                      std::function<void(Player&, const QDBusPendingCall&)> handle) {
    ++player.pendingCalls;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    // The reply is handled only while the name is still known under this same generation.
    const std::uint64_t generation = player.generation;
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, name, generation, handle = std::move(handle)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const auto found = m_players.find(name);
            if (found == m_players.end() || found->second.generation != generation) return;
            handle(found->second, *finished);
            // Runs after the handler, so any calls the handler sent are counted before this one is
            // taken off.
            Finished(name, generation);
        });
}

void CMprisWatch::AskProcess(const QString& name, Player& player) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Latin1(kBusService), Latin1(kBusPath), Latin1(kBusInterface),
                                       QStringLiteral("GetConnectionUnixProcessID"));
    call.setArguments({player.owner});
    Ask(name, player, call, [this](Player& known, const QDBusPendingCall& answer) {
        const QDBusPendingReply<std::uint32_t> reply = answer;
        // On failure pid, program and lineage stay empty, so only the desktop entry can tie this
        // player to the focused program.
        if (!reply.isError()) {
            known.pid = reply.value();
            known.program = m_processes.ExecutableBaseName(reply.value());
            known.lineage = LineageOf(reply.value());
        }
    });
}

void CMprisWatch::AskDesktopEntry(const QString& name, Player& player) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        player.owner, Latin1(kPlayerPath), Latin1(kPropertiesInterface), QStringLiteral("Get"));
    call.setArguments({Latin1(kRootInterface), Latin1(kDesktopEntry)});
    Ask(name, player, call, [](Player& known, const QDBusPendingCall& answer) {
        const QDBusPendingReply<QDBusVariant> reply = answer;
        const QVariant entry = reply.isError() ? QVariant() : reply.value().variant();
        // Kept to at most 256 UTF-16 units.
        if (entry.metaType().id() == QMetaType::QString)
            known.desktopEntry = entry.toString().left(256).toStdU16String();
    });
}

void CMprisWatch::AskStatus(const QString& name, Player& player) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        player.owner, Latin1(kPlayerPath), Latin1(kPropertiesInterface), QStringLiteral("Get"));
    call.setArguments({Latin1(kPlayerInterface), Latin1(kPlaybackStatus)});
    Ask(name, player, call, [](Player& known, const QDBusPendingCall& answer) {
        const QDBusPendingReply<QDBusVariant> reply = answer;
        // An error reply, including a timeout after kCallTimeoutMs, counts as not playing.
        known.playing = !reply.isError() && IsPlaying(reply.value().variant());
    });
}

void CMprisWatch::Finished(const QString& name, std::uint64_t generation) {
    const auto found = m_players.find(name);
    // The name may have been erased, or followed again under a new generation, while the reply was
    // pending.
    if (found == m_players.end() || found->second.generation != generation) return;
    const bool wasSettled = settled();
    --found->second.pendingCalls;
    if (!wasSettled && settled()) emit Settled();
}

bool CMprisWatch::BelongsToFocus(const Player& player, const FocusedProgram& focus) const {
    // The window's process or one it started: not merely the same executable, which for two
    // programs on one interpreter or runtime (python3, java, node) says nothing.
    if (focus.pid &&
        std::find(player.lineage.begin(), player.lineage.end(), *focus.pid) != player.lineage.end())
        return true;
    // Otherwise the desktop entry must equal the focused program's name, ignoring case, so
    // "Player" matches "player"; an empty value on either side never matches.
    return !player.desktopEntry.empty() && !focus.program.empty() &&
           QString::fromStdU16String(player.desktopEntry)
                   .compare(QString::fromStdU16String(focus.program), Qt::CaseInsensitive) == 0;
}

}  // namespace vesmar
