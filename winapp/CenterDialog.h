// Places a dialog over the middle of its owner (or of the screen when it has none), kept on the
// owner's monitor's work area: the dialog templates say 0,0, which would put every dialog in
// the owner's corner.
#pragma once

#include <windows.h>

#include <algorithm>

namespace vesmar {

inline void CenterDialog(HWND dialog) {
    RECT box{};
    GetWindowRect(dialog, &box);
    HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT around = monitor.rcWork;
    if (owner && !IsIconic(owner)) GetWindowRect(owner, &around);
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    const RECT& work = monitor.rcWork;
    const LONG x = std::clamp((around.left + around.right - width) / 2, work.left,
                              std::max(work.left, work.right - width));
    const LONG y = std::clamp((around.top + around.bottom - height) / 2, work.top,
                              std::max(work.top, work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vesmar
