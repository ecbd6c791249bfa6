#include "app/CRecorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimerEvent>

#include "app/CMessageBoxSink.h"
#include "platform/Logger.h"
#include "platform/TextConversion.h"
#include "storage/SettingsFile.h"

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
    m_pTimeline =
        std::make_unique<CTimelineWriter>(*m_pLocation, m_services.files, m_services.clock);

    // The day cycle creates the Caption table, then the Filename table, and loads today's files
    // into them; it needs the store, so it comes after the log folder.
    m_pDayCycle =
        std::make_unique<CDayCycle>(m_services.clock, *m_pStore, m_sampler,
                                    PresenceSources{m_pPresence, m_pUptime, m_pTimeline.get()});
    m_pDayCycle->Start();

    // The threshold before the first tick; then again whenever the file changes.
    if (!m_strSettingsPath.empty()) {
        m_pSettingsWatcher =
            std::make_unique<CSettingsWatcher>(QString::fromStdU16String(m_strSettingsPath), this);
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

void CRecorder::ReloadSettings() {
    if (!m_pDayCycle || m_strSettingsPath.empty()) return;
    // Taken before the read, so that a change while reading is read again.
    m_pSettingsWatcher->MarkRead();
    const SettingsRead read = LoadSettings(m_services.files, m_strSettingsPath);
    for (const std::u16string& message : read.messages) StderrLogger().Warn(ToUtf8(message));
    m_pDayCycle->SetAwayAfterMinutes(read.settings.awayAfterMinutes);
}

bool CRecorder::Save(SaveOrigin origin) {
    if (!m_pDayCycle) return true;
    const bool saved = m_saveMessages.RunSave(origin, [this] { return m_pDayCycle->SaveNow(); });
    TellTimelineFailure();
    return saved;
}

void CRecorder::TellTimelineFailure() {
    if (m_bTimelineFailureTold || !m_pTimeline || !m_pTimeline->lastFailure()) return;
    m_bTimelineFailureTold = true;
    StderrLogger().Warn(TimelineFailureWarning(*m_pTimeline->lastFailure(), m_strLogDir));
}

void CRecorder::SaveNow() {
    if (!m_bStopped) Save(SaveOrigin::kUser);
}

void CRecorder::Stop() {
    if (m_bStopped) return;
    // Ticks held since the last input: the threshold was not reached, so they count.
    if (m_pDayCycle) m_pDayCycle->CommitHeld();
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
        if (m_pDayCycle && !m_bStopped) m_pDayCycle->CommitHeld();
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
