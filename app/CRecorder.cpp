#include "app/CRecorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimerEvent>

#include "app/CMessageBoxSink.h"

namespace vesmar {

CRecorder::CRecorder(const CVesmarServices& services)
    : CRecorderBase(
          services, [](std::u16string_view text) { CMessageBoxSink::WriteToStandardError(text); },
          services.displayLost),
      m_services(services) {}

CRecorder::~CRecorder() { Stop(); }

void CRecorder::Start() {
    m_session.Start();

    // The threshold before the first tick; then again whenever the file changes.
    if (!m_session.settingsPath().empty()) {
        m_pSettingsWatcher = std::make_unique<CSettingsWatcher>(
            QString::fromStdU16String(m_session.settingsPath()), this);
        connect(m_pSettingsWatcher.get(), &CSettingsWatcher::changed, this,
                &CRecorder::ReloadSettings);
    }
    ReloadSettings();

    // Timer 1, started only now so that no tick can run during the loads; then the checkpoint.
    m_nTimerID = startTimer(m_nElapse);
    m_nCheckpointTimerID = startTimer(kCheckpointMs);
}

void CRecorder::timerEvent(QTimerEvent* event) { OnTimer(event->timerId()); }

void CRecorder::OnTimer(int nIDEvent) {
    if (!m_session.dayCycle() || m_session.finished()) return;
    if (m_services.displayLost && m_services.displayLost()) {
        // The display is gone and with it the window: keep the day's seconds and end.
        Stop();
        QCoreApplication::quit();
        return;
    }
    if (nIDEvent == m_nTimerID) {
        m_session.Tick(m_nElapse);
    } else if (nIDEvent == m_nCheckpointTimerID) {
        Save(SaveOrigin::kCheckpoint);
    }
}

void CRecorder::ReloadSettings() {
    // Taken before the read, so that a change while reading is read again.
    if (m_pSettingsWatcher) m_pSettingsWatcher->MarkRead();
    m_session.ReloadSettings();
}

bool CRecorder::Save(SaveOrigin origin) { return m_session.Save(origin); }

void CRecorder::SaveNow() {
    if (!m_session.finished()) Save(SaveOrigin::kUser);
}

void CRecorder::Stop() {
    if (m_session.finished() || !m_session.Finish()) return;
    // The session with its tables stays alive until the recorder itself goes, since a nested
    // event loop may still be running inside one of its steps.
    if (m_nTimerID != 0) killTimer(m_nTimerID);
    if (m_nCheckpointTimerID != 0) killTimer(m_nCheckpointTimerID);
    m_nTimerID = 0;
    m_nCheckpointTimerID = 0;
}

void CRecorder::SaveWhenClosed(QWidget& window) {
    m_pWindow = &window;
    window.installEventFilter(this);
}

bool CRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pWindow && event->type() == QEvent::Close) Stop();
    return QObject::eventFilter(watched, event);
}

void CRecorder::SaveWhenTheProgramEnds(QGuiApplication& app) {
    connect(
        &app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SaveNow(); },
        Qt::DirectConnection);
    connect(&app, &QCoreApplication::aboutToQuit, this, [this] {
        m_session.SetQuiet();
        Stop();
    });
    m_pDisplayLossGuard =
        std::make_unique<CDisplayLossGuard>([this](DisplayLoss loss) { SaveBeforeQtEnds(loss); });
}

void CRecorder::SaveBeforeQtEnds(DisplayLoss loss) {
    m_session.SetQuiet();
    if (loss == DisplayLoss::kX11) {
        // exit() follows: the last save, as at the end of the run.
        Stop();
    } else {
        // _exit() follows; the window can no longer be closed: only the files.
        m_session.CommitHeld();
        SaveNow();
    }
}

void CRecorder::EndAtRequest() {
    // Whoever ends the program, or the session, will not wait for a box to be answered.
    m_session.SetQuiet();
    if (m_pWindow) {
        m_pWindow->close();
    } else {
        Stop();
    }
    QCoreApplication::quit();
}

}  // namespace vesmar
