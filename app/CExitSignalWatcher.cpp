/*
 * Install gives a descriptor to watch, or nothing. Each time it becomes readable, every pending
 * signal number is drained and emitted as exitRequested.
 */
#include "app/CExitSignalWatcher.h"

#include <QSocketNotifier>

namespace vesmar {

CExitSignalWatcher::CExitSignalWatcher(IExitSignals& exitSignals, QObject* parent)
    : QObject(parent) {
    const std::optional<int> fd = exitSignals.Install();
    if (!fd) return;
    m_pNotifier = new QSocketNotifier(*fd, QSocketNotifier::Read, this);
    // exitSignals is captured by reference, so it must outlive this watcher.
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this, &exitSignals] {
        while (const std::optional<int> signo = exitSignals.TakePending()) {
            emit exitRequested(*signo);
        }
    });
}

}  // namespace vesmar
