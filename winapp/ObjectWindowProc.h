// The window procedure of a window class whose windows each belong to a C++ object: the object,
// passed as CreateWindowExW's last argument, is kept in the window's GWLP_USERDATA and gets every
// message from WM_NCCREATE on through its OnMessage. The class befriends this template and
// clears GWLP_USERDATA when it lets go of the window.
#pragma once

#include <windows.h>

namespace vesmar {

template <class T>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<T*>(create->lpCreateParams);
        self->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

}  // namespace vesmar
