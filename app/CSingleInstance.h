// One recorder per user: two would each overwrite the other's daily files. The first program
// holds a lock file in the user's runtime folder and listens on a local socket beside it; a
// later start asks it to bring its window to the front and then ends.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace vesmar {

class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    // folder: where the lock and the socket live (per user); usually RuntimeFolder().
    explicit CSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // True: this is the only program of the user, and it now answers later starts. False:
    // another one runs and has been asked to show itself.
    bool Claim();

    // The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback).
    static QString RuntimeFolder();

  signals:
    // A later start asked for the window.
    void activationRequested();

  private:
    bool NotifyRunningInstance();

    QString m_strSocket;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;  // child
};

}  // namespace vesmar
