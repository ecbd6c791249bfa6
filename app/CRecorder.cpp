#include "app/CRecorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimerEvent>

#include "app/CMessageBoxSink.h"

namespace vesmar {

CRecorder::CRecorder(const CVesmarServices& services)
    : m_services(services),
      m_sampler(services.windows, services.processes),
      m_saveMessages(
          services.messages,
          [](std::u16string_view text) { CMessageBoxSink::WriteToStandardError(text); },
          services.displayLost) {}

CRecorder::~CRecorder() { Stop(); }

void CRecorder::Start() {
    // The log folder, and the files and store the tables are saved to and loaded from.
    m_strLogDir = ResolveLogDir(m_services.folders, m_services.files);
    // A save killed before its rename leaves its temporary file behind; nothing else removes it.
    RemoveLeftoverSaves(m_services.files, m_strLogDir);
    m_pLocation = std::make_unique<CLogLocation>(m_strLogDir, m_services.clock);
    m_pLogFiles = std::make_unique<CDailyLogFiles>(m_services.files, m_saveMessages);
    m_pStore = std::make_unique<CDailyLogStore>(*m_pLocation, *m_pLogFiles);

    // The day cycle creates the Caption table, then the Filename table, and loads today's files
    // into them; it needs the store, so it comes after the log folder.
    m_pDayCycle = std::make_unique<CDayCycle>(m_services.clock, *m_pStore, m_sampler);
    m_pDayCycle->Start();

    // Timer 1, started only now so that no tick can run during the loads; then the checkpoint.
    m_nTimerID = startTimer(m_nElapse);
    m_nCheckpointTimerID = startTimer(kCheckpointMs);
}

void CRecorder::timerEvent(QTimerEvent* event) { OnTimer(event->timerId()); }

void CRecorder::OnTimer(int nIDEvent) {
    if (!m_pDayCycle || m_bStopped) return;
    if (m_services.displayLost && m_services.displayLost()) {
        // The display is gone and with it the window: keep the day's seconds and end.
        Stop();
        QCoreApplication::quit();
        return;
    }
    if (nIDEvent == m_nTimerID) {
        m_pDayCycle->OnTimer(m_nElapse);
    } else if (nIDEvent == m_nCheckpointTimerID) {
        Save(SaveOrigin::kCheckpoint);
    }
}

bool CRecorder::Save(SaveOrigin origin) {
    if (!m_pDayCycle) return true;
    return m_saveMessages.RunSave(origin, [this] { return m_pDayCycle->SaveNow(); });
}

void CRecorder::SaveNow() {
    if (!m_bStopped) Save(SaveOrigin::kUser);
}

void CRecorder::Stop() {
    if (m_bStopped) return;
    if (!Save(SaveOrigin::kUser)) return;
    m_bStopped = true;
    // The day cycle with its tables stays alive until the recorder itself goes, since a nested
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
        m_saveMessages.SetQuiet();
        Stop();
    });
    m_pDisplayLossGuard =
        std::make_unique<CDisplayLossGuard>([this](DisplayLoss loss) { SaveBeforeQtEnds(loss); });
}

void CRecorder::SaveBeforeQtEnds(DisplayLoss loss) {
    m_saveMessages.SetQuiet();
    if (loss == DisplayLoss::kX11) {
        // exit() follows: the last save, as at the end of the run.
        Stop();
    } else {
        // _exit() follows; the window can no longer be closed: only the files.
        SaveNow();
    }
}

void CRecorder::EndAtRequest() {
    // Whoever ends the program, or the session, will not wait for a box to be answered.
    m_saveMessages.SetQuiet();
    if (m_pWindow) {
        m_pWindow->close();
    } else {
        Stop();
    }
    QCoreApplication::quit();
}

}  // namespace vesmar
