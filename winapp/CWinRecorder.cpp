#include "winapp/CWinRecorder.h"

#include <cstdio>
#include <string>

#include "platform/Logger.h"
#include "platform/TextConversion.h"
#include "storage/SettingsFile.h"

namespace vesmar {
namespace {

// A save's message that no box may show goes to standard error (nowhere, unless the program's
// output was redirected).
void WriteToStandardError(std::u16string_view text) {
    std::string line = "vesmar: " + ToUtf8(text);
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

CWinRecorder::CWinRecorder(const WinRecorderServices& services)
    : m_services(services),
      m_sampler(services.windows, services.processes),
      m_saveMessages(services.messages, &WriteToStandardError) {}

CWinRecorder::~CWinRecorder() {
    m_saveMessages.SetQuiet();
    Stop();
}

void CWinRecorder::Start(HWND window) {
    m_hWnd = window;
    m_strLogDir = ResolveLogDir(m_services.folders, m_services.files);
    // A save killed before its rename leaves its temporary file behind; nothing else removes it.
    RemoveLeftoverSaves(m_services.files, m_strLogDir);
    m_pLocation = std::make_unique<CLogLocation>(m_strLogDir, m_services.clock);
    m_pLogFiles = std::make_unique<CDailyLogFiles>(m_services.files, m_saveMessages);
    m_pStore = std::make_unique<CDailyLogStore>(*m_pLocation, *m_pLogFiles);
    m_pTimeline =
        std::make_unique<CTimelineWriter>(*m_pLocation, m_services.files, m_services.clock);
    m_pDayCycle =
        std::make_unique<CDayCycle>(m_services.clock, *m_pStore, m_sampler,
                                    PresenceSources{m_pPresence, m_pUptime, m_pTimeline.get()});
    m_pDayCycle->Start();
    ReloadSettings();
    // The timers start only now, so that no tick runs during the loads.
    SetTimer(m_hWnd, kTickTimerId, kElapseMs, nullptr);
    SetTimer(m_hWnd, kCheckpointTimerId, kCheckpointMs, nullptr);
}

void CWinRecorder::OnTimer(UINT_PTR id) {
    if (!m_pDayCycle || m_bStopped) return;
    if (id == kTickTimerId) {
        if (!m_strSettingsPath.empty() && SettingsStamp() != m_nSettingsStamp) ReloadSettings();
        m_pDayCycle->OnTimer(kElapseMs);
    } else if (id == kCheckpointTimerId) {
        Save(SaveOrigin::kCheckpoint);
    }
}

std::uint64_t CWinRecorder::SettingsStamp() const {
    const std::wstring path(m_strSettingsPath.begin(), m_strSettingsPath.end());
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    const std::uint64_t written =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // The size too: two writes within the clock's step still differ in most cases.
    return written ^ (static_cast<std::uint64_t>(data.nFileSizeLow) << 1);
}

void CWinRecorder::ReloadSettings() {
    if (!m_pDayCycle || m_strSettingsPath.empty()) return;
    // Taken before the read, so that a change while reading is read again.
    m_nSettingsStamp = SettingsStamp();
    const SettingsRead read = LoadSettings(m_services.files, m_strSettingsPath);
    for (const std::u16string& message : read.messages) StderrLogger().Warn(ToUtf8(message));
    m_pDayCycle->SetAwayAfterMinutes(read.settings.awayAfterMinutes);
}

bool CWinRecorder::Save(SaveOrigin origin) {
    if (!m_pDayCycle) return true;
    const bool saved = m_saveMessages.RunSave(origin, [this] { return m_pDayCycle->SaveNow(); });
    TellTimelineFailure();
    return saved;
}

void CWinRecorder::TellTimelineFailure() {
    if (m_bTimelineFailureTold || !m_pTimeline || !m_pTimeline->lastFailure()) return;
    m_bTimelineFailureTold = true;
    StderrLogger().Warn(TimelineFailureWarning(*m_pTimeline->lastFailure(), m_strLogDir));
}

void CWinRecorder::Stop() {
    if (m_bStopped) return;
    // Ticks held since the last input: the threshold was not reached, so they count.
    if (m_pDayCycle) m_pDayCycle->CommitHeld();
    if (!Save(SaveOrigin::kUser)) return;
    m_bStopped = true;
    if (m_hWnd) {
        KillTimer(m_hWnd, kTickTimerId);
        KillTimer(m_hWnd, kCheckpointTimerId);
    }
}

}  // namespace vesmar
