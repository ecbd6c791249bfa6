#include "winapp/WinDesktop.h"

#include <wtsapi32.h>

#include <string>

namespace vesmar {
namespace {

HWND HandleOf(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}
WindowId IdOf(HWND hwnd) { return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(hwnd)); }

}  // namespace

WindowId CWin32WindowSystem::ForegroundWindow() { return IdOf(GetForegroundWindow()); }

WindowId CWin32WindowSystem::Owner(WindowId window) {
    // A child's parent, or a pop-up's owner (a dialog's main window); none for a top-level one.
    return IdOf(GetParent(HandleOf(window)));
}

std::optional<ProcessId> CWin32WindowSystem::WindowProcess(WindowId window) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(HandleOf(window), &pid) == 0 || pid == 0) return std::nullopt;
    return static_cast<ProcessId>(pid);
}

std::u16string CWin32WindowSystem::Caption(WindowId window) {
    // One unit more than is kept, so that the cut is CutCaption's.
    wchar_t text[kMaxCaptionUnits + 2] = {};
    const int length = GetWindowTextW(HandleOf(window), text, static_cast<int>(std::size(text)));
    return CutCaption(std::u16string(text, text + (length > 0 ? length : 0)));
}

void CWin32MessageBox::ShowMessage(std::u16string_view text) {
    const std::wstring message(text.begin(), text.end());
    MessageBoxW(GetActiveWindow(), message.c_str(), L"vesmar", MB_OK | MB_ICONEXCLAMATION);
}

PresenceReading CWin32Presence::Read() {
    PresenceReading reading;
    LASTINPUTINFO input{sizeof input, 0};
    if (GetLastInputInfo(&input)) {
        // Both in the 32-bit tick count, which wraps after 49 days: the difference does not.
        reading.msSinceInput = static_cast<DWORD>(GetTickCount() - input.dwTime);
    }
    BOOL saver = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &saver, 0);
    reading.locked = m_bLocked || saver;
    reading.suspending = m_bSuspending;
    reading.suspendCount = m_nSuspends;
    return reading;
}

void CWin32Presence::Feed(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_WTSSESSION_CHANGE) {
        if (wParam == WTS_SESSION_LOCK) m_bLocked = true;
        if (wParam == WTS_SESSION_UNLOCK) m_bLocked = false;
    } else if (message == WM_POWERBROADCAST) {
        if (wParam == PBT_APMSUSPEND) {
            m_bSuspending = true;
            ++m_nSuspends;
        } else if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
            m_bSuspending = false;
        }
    }
}

WinDesktop CWinDesktop::Parts() {
    return {m_windows, m_messages, &m_presence, [this](UINT message, WPARAM wParam, LPARAM lParam) {
                m_presence.Feed(message, wParam, lParam);
            }};
}

CWinSingleInstance::~CWinSingleInstance() {
    if (m_hMutex) CloseHandle(m_hMutex);
}

bool CWinSingleInstance::Claim() {
    // "Local\": one per user session, as one user's Vesmar records that user's desktop.
    m_hMutex = CreateMutexW(nullptr, FALSE, L"Local\\Vesmar.SingleInstance");
    if (m_hMutex && GetLastError() != ERROR_ALREADY_EXISTS) return true;
    // The window may not exist yet when both start at once; the first one wins either way.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (HWND running = FindWindowW(m_pszWindowClass, nullptr)) {
            if (IsIconic(running)) ShowWindowAsync(running, SW_RESTORE);
            ShowWindowAsync(running, SW_SHOW);
            // The process the user just started may hand the foreground on.
            SetForegroundWindow(running);
            break;
        }
        Sleep(100);
    }
    return false;
}

}  // namespace vesmar
