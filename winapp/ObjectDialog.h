// Runs a dialog template modally for a C++ object that knows its controls: the object, kept in
// the dialog's DWLP_USER, fills them in OnInit(HWND) and reads them back in OnOk(HWND), which
// says whether the dialog may close with IDOK (false keeps it open, after the object has told
// why). Cancel, Escape and the close box end it with IDCANCEL. The dialog is centred over its
// owner. The class befriends ObjectDialogProc.
#pragma once

#include <windows.h>

#include "winapp/CenterDialog.h"

namespace vesmar {

template <class T>
INT_PTR CALLBACK ObjectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<T*>(lParam)->OnInit(dialog);
        CenterDialog(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            if (self->OnOk(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

// IDOK or IDCANCEL, as the dialog ended.
template <class T>
INT_PTR RunObjectDialog(T& object, HINSTANCE instance, int templateId, HWND owner) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), owner, &ObjectDialogProc<T>,
                           reinterpret_cast<LPARAM>(&object));
}

}  // namespace vesmar
