#include "platform/windows/WindowsPresence.h"

// After windows.h, which it needs.
#include <wtsapi32.h>

namespace vesmar {

std::optional<std::int64_t> MillisecondsSinceInput() {
    LASTINPUTINFO last{};
    last.cbSize = sizeof last;
    if (!::GetLastInputInfo(&last)) return std::nullopt;
    // Both counts are the 32-bit tick count, so the difference is right across its wrap (every
    // 49.7 days).
    const DWORD now = ::GetTickCount();
    return static_cast<std::int64_t>(static_cast<DWORD>(now - last.dwTime));
}

PresenceReading WindowsPresence::Read() {
    PresenceReading reading;
    reading.msSinceInput = MillisecondsSinceInput();
    reading.locked = m_bLocked;
    reading.suspending = m_bSuspending;
    reading.suspendCount = m_nSuspends;
    return reading;
}

void WindowsPresence::OnSessionChange(WPARAM event) {
    if (event == WTS_SESSION_LOCK) m_bLocked = true;
    if (event == WTS_SESSION_UNLOCK) m_bLocked = false;
}

void WindowsPresence::OnPowerBroadcast(WPARAM event) {
    switch (event) {
        case PBT_APMSUSPEND:
            if (!m_bSuspending) ++m_nSuspends;
            m_bSuspending = true;
            break;
        // A resume the user started comes after the automatic one, or alone; either ends it.
        case PBT_APMRESUMEAUTOMATIC:
        case PBT_APMRESUMESUSPEND:
        case PBT_APMRESUMECRITICAL:
            m_bSuspending = false;
            break;
        default:
            break;
    }
}

bool RegisterSessionNotifications(HWND window) {
    return ::WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
}

void UnregisterSessionNotifications(HWND window) { ::WTSUnRegisterSessionNotification(window); }

}  // namespace vesmar
