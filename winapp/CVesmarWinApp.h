// Assembles the Windows program, the one place that does: the recorder with the system's
// services and the desktop's presence, the main window over it, the session notifications that
// feed the presence, and the message loop. Every way out saves.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/MessageSink.h"
#include "platform/Presence.h"
#include "platform/SystemServices.h"
#include "platform/WindowSystem.h"

namespace vesmar {

// What the program takes from the Windows desktop besides ThisSystem(). Each must outlive the
// run.
struct WinDesktop {
    IWindowSystem& windows;
    IMessageSink& messages;
    // Away, locked and asleep; null: every tick counts.
    IPresence* presence = nullptr;
    // Hears WM_WTSSESSION_CHANGE and WM_POWERBROADCAST of the main window, for the presence.
    std::function<void(UINT, WPARAM, LPARAM)> sessionMessage;
};

class CVesmarWinApp {
  public:
    CVesmarWinApp(HINSTANCE instance, ISystemServices& system, WinDesktop desktop)
        : m_hInstance(instance), m_system(system), m_desktop(std::move(desktop)) {}

    // Before Run: start with the window minimised.
    void SetStartMinimized(bool bMinimized) { m_bStartMinimized = bMinimized; }
    // Before Run: the settings file (empty: none, the defaults hold).
    void UseSettingsFile(std::u16string path) { m_strSettingsPath = std::move(path); }
    // Before Run: called with the main window once it exists, so a second start can find it.
    void OnWindowCreated(std::function<void(HWND)> handler) {
        m_onWindowCreated = std::move(handler);
    }

    // Makes the window, starts recording, runs the message loop until the window closes and
    // returns the exit status.
    int Run();

  private:
    HINSTANCE m_hInstance;
    ISystemServices& m_system;
    WinDesktop m_desktop;
    bool m_bStartMinimized = false;
    std::u16string m_strSettingsPath;
    std::function<void(HWND)> m_onWindowCreated;
};

}  // namespace vesmar
