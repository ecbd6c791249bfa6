// One recorder per user: two would each overwrite the other's daily files. The first program
// holds a lock file in the user's runtime folder and listens on a local socket beside it; a
// later start asks it to bring its window to the front and then ends.
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace vesmar {

class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    // folder: where the lock and the socket live (per user, private): the system's
    // SingleInstanceFolder().
    explicit CSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // True: this is the only program of the user, and it now answers later starts. False with
    // failure() empty: another Vesmar runs and has been asked to show itself, with
    // activationToken (see LauncherActivationToken) so that a Wayland compositor lets it take
    // the focus. False with failure() set: the lock could not be had for another reason (no
    // folder, a lock file that is not a live Vesmar's, an error of the system), or the running
    // Vesmar did not answer.
    bool Claim(const QByteArray& activationToken = LauncherActivationToken());

    // Why Claim failed, for the user; empty when it did not.
    const QString& failure() const { return m_strFailure; }

    // The token the launcher gave this start for raising a window: XDG_ACTIVATION_TOKEN, else
    // DESKTOP_STARTUP_ID (which GTK launchers also set to it on Wayland). Empty when there is
    // none, or when it is not a short run of printable ASCII.
    static QByteArray LauncherActivationToken();

    // Shows, raises and activates window. On Wayland the compositor gives the focus only to a
    // request that carries a token from a start the user made, so token (from a later start)
    // goes with the request; elsewhere it is not needed.
    static void BringToFront(QWidget& window, const QByteArray& token);

  signals:
    // A later start asked for the window; token is its launcher's, or empty.
    void activationRequested(const QByteArray& token);

  private:
    // Why the lock is not to be had, or the empty text when a live Vesmar holds it.
    QString LockFailure() const;
    bool NotifyRunningInstance(const QByteArray& activationToken);
    void ReadRequest(QLocalSocket* client);

    QString m_strFolder;
    QString m_strSocket;
    QString m_strFailure;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;  // child
};

}  // namespace vesmar
