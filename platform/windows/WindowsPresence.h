// Whether the user is there, on Windows: the time since the last input from GetLastInputInfo,
// and the lock and the suspends from the messages the program's window receives
// (WM_WTSSESSION_CHANGE once registered with RegisterSessionNotifications, WM_POWERBROADCAST),
// which the window hands on here. A program that keeps the display on (a video player, through
// SetThreadExecutionState(ES_DISPLAY_REQUIRED) or a display power request) counts as an idle
// inhibitor: the power manager's system execution state says so.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Presence.h"

namespace vesmar {

class WindowsPresence : public IPresence {
  public:
    PresenceReading Read() override;

    // From the window procedure: WM_WTSSESSION_CHANGE's wParam (WTS_SESSION_LOCK, _UNLOCK, ...).
    void OnSessionChange(WPARAM event);
    // From the window procedure: WM_POWERBROADCAST's wParam (PBT_APMSUSPEND, PBT_APMRESUME...).
    void OnPowerBroadcast(WPARAM event);

  private:
    bool m_bLocked = false;
    bool m_bSuspending = false;
    std::uint64_t m_nSuspends = 0;
};

// Asks for WM_WTSSESSION_CHANGE on window for this session; false when the system refuses.
bool RegisterSessionNotifications(HWND window);
void UnregisterSessionNotifications(HWND window);

// Milliseconds since the last keyboard or mouse input of this session, or nothing when the
// system does not tell.
std::optional<std::int64_t> MillisecondsSinceInput();

// The power manager's system execution state (ES_DISPLAY_REQUIRED, ES_SYSTEM_REQUIRED, ...) of
// every thread and power request together, or nothing when the system does not tell.
std::optional<EXECUTION_STATE> SystemExecutionStateNow();

// True when some program keeps the display on (ES_DISPLAY_REQUIRED in the system execution
// state); false when none does or the system does not tell.
bool DisplayKeptOn();

}  // namespace vesmar
