// The Settings dialog of the window's menu: shows and changes the settings file's away threshold
// (off, or 1 to 60 minutes) and says in a sentence each what away and locked mean. OK writes the
// file, changing only that value and leaving every other line as it is; a failure to write is
// told in a box and the dialog stays open.
#pragma once

#include <windows.h>

#include <string>

#include "platform/FileSystem.h"

namespace vesmar {

class CSettingsDialog {
  public:
    // path is the settings file; files must outlive the dialog.
    CSettingsDialog(std::u16string path, IFileSystem& files)
        : m_strPath(std::move(path)), m_files(files) {}

    // Shows the file's value (the default when it has none or a bad one) and runs the dialog
    // modally over owner. IDOK once the file was written, else IDCANCEL.
    INT_PTR DoModal(HINSTANCE instance, HWND owner);

    // The list's text for a threshold: "Off", or "N min".
    static std::wstring ChoiceText(int minutes);

  private:
    template <class T>
    friend INT_PTR CALLBACK ObjectDialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInit(HWND dialog);
    bool OnOk(HWND dialog);

    std::u16string m_strPath;
    IFileSystem& m_files;
};

}  // namespace vesmar
