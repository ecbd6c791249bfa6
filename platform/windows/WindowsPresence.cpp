#include "platform/windows/WindowsPresence.h"

// After windows.h, which they need.
#include <powrprof.h>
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

std::optional<EXECUTION_STATE> SystemExecutionStateNow() {
    EXECUTION_STATE state = 0;
    const LONG status =
        ::CallNtPowerInformation(SystemExecutionState, nullptr, 0, &state, sizeof state);
    if (status != 0) return std::nullopt;
    return state;
}

bool DisplayKeptOn() {
    // What keeps the display from turning off (a player's SetThreadExecutionState or display
    // power request) also keeps the user's absence from counting as away.
    const std::optional<EXECUTION_STATE> state = SystemExecutionStateNow();
    return state && (*state & ES_DISPLAY_REQUIRED) != 0;
}

PresenceReading WindowsPresence::Read() {
    PresenceReading reading;
    reading.msSinceInput = MillisecondsSinceInput();
    reading.idleInhibited = DisplayKeptOn();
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
