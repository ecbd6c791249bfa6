#include "winapp/COptionDialog.h"

#include "winapp/ObjectDialog.h"
#include "winapp/ResourceIds.h"

namespace vesmar {
INT_PTR COptionDialog::DoModal(HINSTANCE instance, HWND owner) {
    return RunObjectDialog(*this, instance, IDD_OPTION, owner);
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
