// The main window's system menu, which a right click anywhere in the window opens too: the
// system's own items, then the shared command list (appcore/Commands.h) as it stands: "Start at
// login", "Settings…" and About. It only draws the list's items with their state and runs the one
// chosen; the system's commands go to the default handling.
#pragma once

#include <windows.h>

#include "appcore/Commands.h"

namespace vesmar {

class CWinMenu {
  public:
    // commands must outlive the menu.
    explicit CWinMenu(CCommandList& commands) : m_commands(commands) {}

    // Appends the list's items to window's system menu.
    void Attach(HWND window);

    // Shows the list's state now (enabled, checked).
    void Refresh();

    // The window's messages that are the menu's: WM_SYSCOMMAND, WM_CONTEXTMENU and the opening
    // of the system menu. True when message was handled, with result the window procedure's
    // answer; false when the default handling is to run.
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // A system command: the list's run, the rest go to the default handling.
    void OnSysCommand(WPARAM command, LPARAM lParam);

  private:
    CCommandList& m_commands;
    HWND m_hWnd = nullptr;
};

}  // namespace vesmar
