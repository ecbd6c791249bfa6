// Tells when the settings file may have changed, so that a running Vesmar applies an edit within
// moments. Editors and the Settings dialog replace the file by a rename, which ends a watch on
// the file itself, so its folder is watched too, or while the folder is missing the nearest one
// above it that exists. Events are gathered for a moment, and passed on only when the file
// looks different from when it was last read: nothing is read for changes beside it.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vesmar {

class CSettingsWatcher : public QObject {
    Q_OBJECT
  public:
    // How long events are gathered before the file is looked at.
    static constexpr int kSettleMs = 300;

    explicit CSettingsWatcher(const QString& path, QObject* parent = nullptr);

    // The file as it is now is the one read: only a later change is passed on.
    void MarkRead();

  signals:
    void changed();

  private:
    // What tells one version of the file from the next without reading it.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed;

        bool operator==(const Stamp&) const = default;
    };

    Stamp Current() const;
    void Rewatch();
    void OnSettled();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Stamp m_read;
};

}  // namespace vesmar
