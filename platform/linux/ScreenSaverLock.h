// The screen lock as a screen saver service tells it on the session bus: GNOME Shell's
// (org.gnome.Shell.ScreenShield, or org.gnome.ScreenSaver), or org.freedesktop.ScreenSaver (KDE's
// and Xfce's lockers). GetActive is
// asked when this starts and whenever the service (re)appears; ActiveChanged(bool) keeps it
// current. Only the owner of the well-known name is heard, so another program sending a signal
// of the same name changes nothing. A reading only copies what the last reply and signal left,
// so a tick never waits on the bus. Where the service is absent, the reading says unlocked.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Presence.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace vesmar {

struct ScreenSaverService {
    const char* service;
    const char* path;
    const char* interface;
};

// GNOME Shell (43 was checked) owns this name itself; org.gnome.ScreenSaver is then a small
// service the bus starts on demand, which passes everything on.
inline constexpr ScreenSaverService kGnomeShellScreenShield{
    "org.gnome.Shell.ScreenShield", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"};
inline constexpr ScreenSaverService kGnomeScreenSaver{
    "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"};
inline constexpr ScreenSaverService kFreedesktopScreenSaver{
    "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"};

class CScreenSaverLock : public QObject, public IPresence {
    Q_OBJECT

  public:
    // bus is the session bus or, in tests, a private one; it must stay open while this lives.
    // Nothing happens before Start.
    CScreenSaverLock(QDBusConnection bus, const ScreenSaverService& service);
    ~CScreenSaverLock() override;
    CScreenSaverLock(const CScreenSaverLock&) = delete;
    CScreenSaverLock& operator=(const CScreenSaverLock&) = delete;

    // Subscribes to ActiveChanged and asks GetActive; the answer arrives through the event loop.
    void Start();

    // Never blocks: locked is what the service last said; nothing else is told.
    PresenceReading Read() override;

    // The first answer (or the lack of one) is in, so status() says what is followed.
    bool settled() const { return m_phase == Phase::kFollowing || m_phase == Phase::kUnavailable; }
    bool followsLock() const { return m_phase == Phase::kFollowing; }
    // One line for --diagnose: what is followed, or why nothing is.
    std::string status() const { return m_status; }

  signals:
    void Settled();

  private slots:
    void OnActiveChanged(bool active);
    void OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

  private:
    enum class Phase { kIdle, kAsking, kFollowing, kUnavailable };

    void AskActive();
    void OnActiveAnswered(QDBusPendingCallWatcher* call);
    void GiveUp(const std::string& why);

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    QString m_interface;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    Phase m_phase = Phase::kIdle;
    std::string m_status;
    // Bumped whenever the service comes or goes, so that an older reply is dropped.
    std::uint64_t m_generation = 0;
    bool m_locked = false;
};

}  // namespace vesmar
