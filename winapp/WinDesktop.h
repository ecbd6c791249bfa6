// What vesmar.exe takes from the Windows desktop besides ThisSystem(): the foreground window and
// its owner chain, the message box of storage's messages, the user's presence (input, lock,
// sleep) and the single instance. The presence answers from the last input's time and from the
// session and power messages the main window hands it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/MessageSink.h"
#include "platform/Presence.h"
#include "platform/WindowSystem.h"
#include "winapp/CVesmarWinApp.h"

namespace vesmar {

// The foreground window, its parent or owner, its caption and its process, from user32.
class CWin32WindowSystem : public IWindowSystem {
  public:
    WindowId ForegroundWindow() override;
    WindowId Owner(WindowId window) override;
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
};

// A modal box titled after the program ("vesmar"), with the exclamation icon and OK, over the
// program's active window.
class CWin32MessageBox : public IMessageSink {
  public:
    void ShowMessage(std::u16string_view text) override;
};

// Time since the last keyboard or mouse input, the session's lock and the screen saver, and the
// system's suspends, as Feed hears of them.
class CWin32Presence : public IPresence {
  public:
    PresenceReading Read() override;
    // A WM_WTSSESSION_CHANGE or WM_POWERBROADCAST of the main window; other messages are ignored.
    void Feed(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    bool m_bLocked = false;
    bool m_bSuspending = false;
    std::uint64_t m_nSuspends = 0;
};

// The desktop's parts for CVesmarWinApp.
class CWinDesktop {
  public:
    WinDesktop Parts();

  private:
    CWin32WindowSystem m_windows;
    CWin32MessageBox m_messages;
    CWin32Presence m_presence;
};

// One Vesmar per user session: a named mutex. A second start finds the running window by its
// class and brings it forward instead.
class CWinSingleInstance {
  public:
    explicit CWinSingleInstance(const wchar_t* windowClass) : m_pszWindowClass(windowClass) {}
    ~CWinSingleInstance();
    CWinSingleInstance(const CWinSingleInstance&) = delete;
    CWinSingleInstance& operator=(const CWinSingleInstance&) = delete;

    // True when this process is the one Vesmar; false when another runs (now in front).
    bool Claim();

  private:
    const wchar_t* m_pszWindowClass;
    HANDLE m_hMutex = nullptr;
};

}  // namespace vesmar
