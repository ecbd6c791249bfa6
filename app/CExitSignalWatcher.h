// Delivers the system's requests to end the program (SIGTERM, SIGINT and SIGHUP on Linux) to the
// event loop as a Qt signal, so the program saves and quits between ticks rather than dying
// inside one. The system catches them (IExitSignals); this only listens on its descriptor.
#pragma once

#include <QObject>

#include "platform/SystemServices.h"

class QSocketNotifier;

namespace vesmar {

class CExitSignalWatcher : public QObject {
    Q_OBJECT
  public:
    explicit CExitSignalWatcher(IExitSignals& exitSignals = ThisSystem().ExitSignals(),
                                QObject* parent = nullptr);

    // False when the signals could not be caught; they then end the program the default way.
    bool active() const { return m_pNotifier != nullptr; }

  signals:
    void exitRequested(int signalNumber);

  private:
    QSocketNotifier* m_pNotifier = nullptr;  // child
};

}  // namespace vesmar
