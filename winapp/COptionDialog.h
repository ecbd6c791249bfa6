// The options dialog (template 133): three check boxes about when logging is to be used. It edits
// copies of the window's three flags; OK hands them back, Cancel, Escape and the close box do not.
// The flags are held for the run only and nothing else reads them.
#pragma once

#include <windows.h>

namespace vesmar {

class COptionDialog {
  public:
    bool m_bLogLunch = false;
    bool m_bLogOffHours = false;
    bool m_bLogWeekend = false;

    // Runs the dialog modally over owner; IDOK (the members then hold the boxes' states) or
    // IDCANCEL.
    INT_PTR DoModal(HINSTANCE instance, HWND owner);

  private:
    template <class T>
    friend INT_PTR CALLBACK ObjectDialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInit(HWND dialog) { DoDataExchange(dialog, false); }
    bool OnOk(HWND dialog) {
        DoDataExchange(dialog, true);
        return true;
    }
    // Between the members and the boxes: into the boxes, or (save) out of them.
    void DoDataExchange(HWND dialog, bool bSaveAndValidate);
};

}  // namespace vesmar
