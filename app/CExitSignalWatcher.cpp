#include "app/CExitSignalWatcher.h"

#include <QSocketNotifier>

#include "platform/linux/ExitSignals.h"

namespace vesmar {

CExitSignalWatcher::CExitSignalWatcher(QObject* parent) : QObject(parent) {
    const std::optional<int> fd = CExitSignals::Install();
    if (!fd) return;
    m_pNotifier = new QSocketNotifier(*fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this, readFd = *fd] {
        while (const std::optional<int> signo = CExitSignals::TakePending(readFd)) {
            emit exitRequested(*signo);
        }
    });
}

}  // namespace vesmar
