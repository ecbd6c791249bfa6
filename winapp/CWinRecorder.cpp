#include "winapp/CWinRecorder.h"

#include <cstdio>
#include <string>

#include "platform/TextConversion.h"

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

CWinRecorder::CWinRecorder(const RecordingServices& services)
    : CRecorderBase(services, &WriteToStandardError) {}

CWinRecorder::~CWinRecorder() {
    m_session.SetQuiet();
    Stop();
}

void CWinRecorder::Start(HWND window) {
    m_hWnd = window;
    m_session.Start();
    ReloadSettings();
    // The timers start only now, so that no tick runs during the loads.
    SetTimer(m_hWnd, kTickTimerId, kElapseMs, nullptr);
    SetTimer(m_hWnd, kCheckpointTimerId, kCheckpointMs, nullptr);
}

bool CWinRecorder::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_TIMER:
            OnTimer(wParam);
            return true;
        case WM_QUERYENDSESSION:
            // The session may still be kept (another program refuses to end), so a failure here
            // is told in a box as any other; the end itself is quiet.
            Save(SaveOrigin::kUser);
            result = TRUE;
            return true;
        case WM_ENDSESSION:
            if (wParam) {
                SetQuiet();
                Stop();
            }
            return true;
        case WM_CLOSE:
            Stop();
            DestroyWindow(window);
            return true;
        default:
            return false;
    }
}

void CWinRecorder::OnTimer(UINT_PTR id) {
    if (!m_session.dayCycle() || m_session.finished()) return;
    if (id == kTickTimerId) {
        if (!m_session.settingsPath().empty() && SettingsStamp() != m_nSettingsStamp) {
            ReloadSettings();
        }
        m_session.Tick(kElapseMs);
    } else if (id == kCheckpointTimerId) {
        Save(SaveOrigin::kCheckpoint);
    }
}

std::uint64_t CWinRecorder::SettingsStamp() const {
    const std::u16string& settings = m_session.settingsPath();
    const std::wstring path(settings.begin(), settings.end());
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    const std::uint64_t written =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // The size too: two writes within the clock's step still differ in most cases.
    return written ^ (static_cast<std::uint64_t>(data.nFileSizeLow) << 1);
}

void CWinRecorder::ReloadSettings() {
    if (m_session.settingsPath().empty()) return;
    // Taken before the read, so that a change while reading is read again.
    m_nSettingsStamp = SettingsStamp();
    m_session.ReloadSettings();
}

bool CWinRecorder::Save(SaveOrigin origin) { return m_session.Save(origin); }

void CWinRecorder::Stop() {
    if (m_session.finished() || !m_session.Finish()) return;
    if (m_hWnd) {
        KillTimer(m_hWnd, kTickTimerId);
        KillTimer(m_hWnd, kCheckpointTimerId);
    }
}

}  // namespace vesmar
