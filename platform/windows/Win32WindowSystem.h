// The window that has the user's input on Windows, its owner chain, caption and process, read
// with the plain user32 calls. Another process's caption is read without sending it a message,
// so a hung program cannot hang a tick.
#pragma once

#include <windows.h>

#include "platform/WindowSystem.h"

namespace vesmar {

// A window's handle as the sampler keeps it, and back.
inline WindowId ToWindowId(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
inline HWND ToHwnd(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

class Win32WindowSystem : public IWindowSystem {
  public:
    WindowId ForegroundWindow() override;
    // The window's owner (a dialog's main window); for a child window, its parent. The sampler
    // climbs to the top itself, as GetAncestor(GA_ROOTOWNER) would.
    WindowId Owner(WindowId window) override;
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
};

}  // namespace vesmar
