#include "app/CSettingsWatcher.h"

#include <QDir>
#include <QFileInfo>

namespace vesmar {

CSettingsWatcher::CSettingsWatcher(const QString& path, QObject* parent)
    : QObject(parent), m_path(path) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CSettingsWatcher::OnSettled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle,
            qOverload<>(&QTimer::start));
    Rewatch();
}

void CSettingsWatcher::MarkRead() { m_read = Current(); }

CSettingsWatcher::Stamp CSettingsWatcher::Current() const {
    const QFileInfo info(m_path);
    if (!info.exists()) return {};
    return {true, info.size(), info.lastModified(), info.metadataChangeTime()};
}

void CSettingsWatcher::Rewatch() {
    QStringList wanted;
    if (QFileInfo::exists(m_path)) wanted << m_path;
    // The file's folder, or the nearest folder above it that exists, where the folder will be
    // made.
    QString folder = QFileInfo(m_path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) break;
        folder = parent;
    }
    if (QFileInfo(folder).isDir()) wanted << folder;

    // Watched anew each time: a watch on a file that was replaced still stands on the old one.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty()) m_watcher.removePaths(watched);
    if (!wanted.isEmpty()) m_watcher.addPaths(wanted);
}

void CSettingsWatcher::OnSettled() {
    // A replaced file is a new one, and a folder made since may now hold it.
    Rewatch();
    if (Current() == m_read) return;
    emit changed();
}

}  // namespace vesmar
