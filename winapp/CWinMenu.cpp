/*
 * Puts the shared command list's items on the window's system menu, keeps their enabled and
 * checked marks in step with the list, and sends a chosen item back to the list to run. Attach
 * must come first: it keeps the window and appends the items, which Refresh, OnSysCommand and the
 * context menu all depend on. A right click shows the same system menu as a popup.
 */
#include "winapp/CWinMenu.h"

#include <windowsx.h>

#include <string>

namespace vesmar {

void CWinMenu::Attach(HWND window) {
    m_hWnd = window;
    // FALSE gets the window's own copy of the system menu, which may be changed.
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const Command& command : m_commands.commands()) {
        if (command.separatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const std::wstring text(command.text.begin(), command.text.end());
        // The command's id is the item's id, so WM_SYSCOMMAND brings it back as wParam.
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command.id), text.c_str());
    }
    Refresh();
}

void CWinMenu::Refresh() {
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (!menu) return;
    for (const Command& command : m_commands.commands()) {
        const UINT id = static_cast<UINT>(command.id);
        const CommandState state = m_commands.State(command.id);
        // MF_BYCOMMAND finds the item by id, so the system's items before it do not matter.
        EnableMenuItem(menu, id, MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
        if (command.checkable) {
            CheckMenuItem(menu, id, MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED));
        }
    }
}

void CWinMenu::OnSysCommand(WPARAM command, LPARAM lParam) {
    // Only when the list takes the id does the menu need fresh marks.
    if (m_commands.Run(static_cast<unsigned>(command))) {
        Refresh();
        return;
    }
    DefWindowProcW(m_hWnd, WM_SYSCOMMAND, command, lParam);
}

bool CWinMenu::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_SYSCOMMAND:
            OnSysCommand(wParam, lParam);
            return true;
        case WM_CONTEXTMENU: {
            // A right click anywhere in the window opens its menu, as in the Qt window.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // (-1, -1) is what a keyboard-opened context menu sends.
            if (at.x == -1 && at.y == -1) GetCursorPos(&at);  // from the keyboard
            Refresh();
            // TPM_RETURNCMD returns the chosen id instead of posting it, so it is run here; 0
            // means the menu was dismissed.
            const UINT command = static_cast<UINT>(TrackPopupMenu(GetSystemMenu(m_hWnd, FALSE),
                                                                  TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                                  at.x, at.y, 0, m_hWnd, nullptr));
            if (command != 0) OnSysCommand(command, MAKELPARAM(at.x, at.y));
            return true;
        }
        case WM_INITMENUPOPUP:
            // The autostart entry may have been made or removed by hand since the last opening.
            if (HIWORD(lParam)) Refresh();
            return false;
        default:
            return false;
    }
}

}  // namespace vesmar
