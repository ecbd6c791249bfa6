#include "winapp/COptionDialog.h"

#include "winapp/CenterDialog.h"
#include "winapp/ResourceIds.h"

namespace vesmar {
INT_PTR COptionDialog::DoModal(HINSTANCE instance, HWND owner) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_OPTION), owner,
                           &COptionDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK COptionDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<COptionDialog*>(lParam)->DoDataExchange(dialog, false);
        CenterDialog(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<COptionDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            self->DoDataExchange(dialog, true);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

void COptionDialog::DoDataExchange(HWND dialog, bool bSaveAndValidate) {
    const struct {
        int id;
        bool* flag;
    } boxes[] = {{IDC_LOG_LUNCH, &m_bLogLunch},
                 {IDC_LOG_OFF_HOURS, &m_bLogOffHours},
                 {IDC_LOG_WEEKEND, &m_bLogWeekend}};
    for (const auto& box : boxes) {
        if (bSaveAndValidate) {
            *box.flag = IsDlgButtonChecked(dialog, box.id) == BST_CHECKED;
        } else {
            CheckDlgButton(dialog, box.id, *box.flag ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

}  // namespace vesmar
