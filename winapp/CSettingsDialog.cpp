#include "winapp/CSettingsDialog.h"

#include <algorithm>

#include "appcore/SettingsFile.h"
#include "platform/TextConversion.h"
#include "recording/AwayDecision.h"
#include "winapp/ObjectDialog.h"
#include "winapp/ResourceIds.h"

namespace vesmar {
namespace {

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::wstring CSettingsDialog::ChoiceText(int minutes) {
    return minutes == 0 ? std::wstring(L"Off") : std::to_wstring(minutes) + L" min";
}

INT_PTR CSettingsDialog::DoModal(HINSTANCE instance, HWND owner) {
    return RunObjectDialog(*this, instance, IDD_SETTINGS, owner);
}

void CSettingsDialog::OnInit(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_AWAY_AFTER);
    for (int minutes = 0; minutes <= kMaxAwayAfterMinutes; ++minutes) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChoiceText(minutes).c_str()));
    }
    // Messages about the file's content were given on stderr when the recorder read it.
    const int value = LoadSettings(m_files, m_strPath).settings.awayAfterMinutes;
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
    // Shown with the separator Windows users read; the core writes '/'.
    std::wstring where = L"Kept in " + Wide(m_strPath);
    std::replace(where.begin(), where.end(), L'/', L'\\');
    SetDlgItemTextW(dialog, IDC_SETTINGS_PATH, where.c_str());
}

bool CSettingsDialog::OnOk(HWND dialog) {
    const LRESULT chosen = SendDlgItemMessageW(dialog, IDC_AWAY_AFTER, CB_GETCURSEL, 0, 0);
    const int minutes = chosen == CB_ERR ? kDefaultAwayAfterMinutes : static_cast<int>(chosen);
    std::string error;
    if (SaveAwayAfterMinutes(m_files, m_strPath, minutes, error)) return true;
    const std::wstring text = L"The settings could not be saved: " + Wide(FromUtf8(error));
    MessageBoxW(dialog, text.c_str(), L"Vesmar", MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace vesmar
