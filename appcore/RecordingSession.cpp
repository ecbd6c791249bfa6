#include "appcore/RecordingSession.h"

#include "appcore/SettingsFile.h"
#include "platform/TextConversion.h"
#include "storage/SyncFolder.h"

namespace vesmar {

CRecordingSession::CRecordingSession(const RecordingServices& services,
                                     std::function<void(std::u16string_view)> unboxed,
                                     std::function<bool()> displayLost)
    : m_services(services),
      m_sampler(services.windows, services.processes),
      m_saveMessages(services.messages, std::move(unboxed), std::move(displayLost)) {}

void CRecordingSession::Start() {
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
    m_pHeld = std::make_unique<CHeldTicksFile>(m_services.files, m_strLogDir);
    m_pDayCycle->ResumeHeld(m_pHeld->Read());

    // This machine's own machine.ini: where the system keeps it, else beside the settings file.
    std::optional<std::u16string> identity = m_services.folders.MachineIdentityFile();
    if (!identity) identity = MachineIdentityBeside(m_strSettingsPath);
    m_pSync = std::make_unique<CSyncWriter>(m_services.files, m_services.clock, m_strLogDir,
                                            identity.value_or(u""), m_strHostName);
}

void CRecordingSession::ReloadSettings() {
    if (!m_pDayCycle || m_strSettingsPath.empty()) return;
    const SettingsRead read = LoadSettings(m_services.files, m_strSettingsPath);
    for (const std::u16string& message : read.messages) m_services.log.Warn(ToUtf8(message));
    m_pDayCycle->SetAwayAfterMinutes(read.settings.awayAfterMinutes);
    m_pSync->UseFolder(read.settings.syncFolder);
}

void CRecordingSession::Tick(int elapseMs) {
    if (m_pDayCycle && !m_bFinished) m_pDayCycle->OnTimer(elapseMs);
}

bool CRecordingSession::Save(SaveOrigin origin) {
    if (!m_pDayCycle) return true;
    const bool saved = m_saveMessages.RunSave(origin, [this] {
        // The held ticks go first: a kill between the two writes then loses what was decided
        // since the last save, as any kill does, instead of counting it twice.
        if (!m_pDayCycle->busy()) WriteHeld();
        if (!m_pDayCycle->SaveNow()) return false;
        // The copy in the sync folder follows the save; its failure is told as a save's is.
        if (const auto message = m_pSync->AfterSave(m_pDayCycle->lastSave()))
            m_saveMessages.ShowMessage(*message);
        return true;
    });
    TellTimelineFailure();
    return saved;
}

void CRecordingSession::CommitHeld() {
    if (m_pDayCycle && !m_bFinished) m_pDayCycle->CommitHeld();
}

bool CRecordingSession::Finish() {
    if (m_bFinished) return true;
    CommitHeld();
    if (!Save(SaveOrigin::kUser)) return false;
    m_bFinished = true;
    return true;
}

void CRecordingSession::WriteHeld() {
    const FileResult result = m_pHeld->Write(m_pDayCycle->HeldRuns());
    if (result.ok() || m_bHeldFailureTold) return;
    // Said once: a kill would then lose the held ticks, nothing else.
    m_bHeldFailureTold = true;
    m_services.log.Warn("Could not write the held ticks to " + ToUtf8(m_pHeld->path()) +
                        "; a kill loses the time held back while the away threshold decides");
}

void CRecordingSession::TellTimelineFailure() {
    if (!m_bTimelineMoveTold && m_pTimeline && m_pTimeline->movedAside()) {
        m_bTimelineMoveTold = true;
        m_services.log.Warn(TimelineMovedAsideNote(*m_pTimeline->movedAside()));
    }
    if (m_bTimelineFailureTold || !m_pTimeline || !m_pTimeline->lastFailure()) return;
    m_bTimelineFailureTold = true;
    m_services.log.Warn(TimelineFailureWarning(*m_pTimeline->lastFailure(), m_strLogDir));
}

}  // namespace vesmar
