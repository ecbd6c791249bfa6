#include "appcore/RecordingSession.h"

#include "platform/Logger.h"
#include "platform/TextConversion.h"
#include "storage/SettingsFile.h"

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
}

void CRecordingSession::ReloadSettings() {
    if (!m_pDayCycle || m_strSettingsPath.empty()) return;
    const SettingsRead read = LoadSettings(m_services.files, m_strSettingsPath);
    for (const std::u16string& message : read.messages) StderrLogger().Warn(ToUtf8(message));
    m_pDayCycle->SetAwayAfterMinutes(read.settings.awayAfterMinutes);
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
        return m_pDayCycle->SaveNow();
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
    StderrLogger().Warn("Could not write the held ticks to " + ToUtf8(m_pHeld->path()) +
                        "; a kill loses the time held back while the away threshold decides");
}

void CRecordingSession::TellTimelineFailure() {
    if (m_bTimelineFailureTold || !m_pTimeline || !m_pTimeline->lastFailure()) return;
    m_bTimelineFailureTold = true;
    StderrLogger().Warn(TimelineFailureWarning(*m_pTimeline->lastFailure(), m_strLogDir));
}

}  // namespace vesmar
