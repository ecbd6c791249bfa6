// The main window of the Windows program: the page drawn natively, with the banner and the five
// cells along the top and the scrolling report pane under them, the handlers of the cells'
// clicks (the four views and the options), and a one-line note under the pane when there is
// something to tell. The system menu is the menu object's (CWinMenu, drawing the shared command
// list), the recorder's timers and every way out (WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION)
// the recorder's; lock and power changes go to whoever listens for them.
//
// For tools that drive or read the window (the GUI test):
//   - the window's class is kMainWindowClass and its title "Logging Application Time";
//   - the banner is a STATIC child with id kBannerId, text "Logging Your Computer Activities";
//   - the cells are STATIC children (SS_NOTIFY) with ids kFirstCellId + 0..4 and the texts
//     "Today statistics", "This week statistics", "7 days statistics", "This month statistics"
//     and "Option"; a click (or BM_CLICK-like STN_CLICKED) opens the view or the options dialog;
//   - the report pane is a child of class kReportPaneClass with id kReportPaneId, whose window
//     text is the shown view's title line ("Logging time of 2027-3-5 is 1 hour 0 min");
//   - the note is a STATIC child with id kNoteId, hidden until there is something to tell.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "appcore/Commands.h"
#include "appcore/ReportViews.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageSink.h"
#include "platform/SystemServices.h"
#include "winapp/CReportPane.h"
#include "winapp/CWinMenu.h"
#include "winapp/CWinRecorder.h"
#include "winapp/PageLayout.h"

namespace vesmar {

inline constexpr wchar_t kMainWindowClass[] = L"VesmarMainWindow";
inline constexpr char16_t kMainWindowClassU16[] = u"VesmarMainWindow";
inline constexpr int kBannerId = 1100;
inline constexpr int kFirstCellId = 1101;
inline constexpr int kReportPaneId = 1110;
inline constexpr int kNoteId = 1111;

class CVesmarWnd {
  public:
    // Everything passed must outlive the window. settingsPath may be empty: no Settings item.
    CVesmarWnd(HINSTANCE instance, const IClock& clock, CWinRecorder& recorder,
               IAutostart& autostart, IFileSystem& files, IMessageSink& messages,
               std::u16string settingsPath);
    ~CVesmarWnd();
    CVesmarWnd(const CVesmarWnd&) = delete;
    CVesmarWnd& operator=(const CVesmarWnd&) = delete;

    // Makes the window (hidden) with its children, the system menu's items and the icons, and
    // asks for the session's lock and unlock.
    bool Create();
    HWND hwnd() const { return m_hWnd; }

    // Session and power messages (WM_WTSSESSION_CHANGE, WM_POWERBROADCAST) go to this too.
    void OnSessionMessage(std::function<void(UINT, WPARAM, LPARAM)> handler) {
        m_onSessionMessage = std::move(handler);
    }

    // Brings the window forward, restored when minimised (a second start asks for this).
    void BringToFront();

    // The cells' handlers; element is the cell's id in the page ("dayStat", ...).
    void OnDayStat();
    void OnPeriodStat(std::u16string_view element);
    void OnOption();
    // A click on the cell with this control id; other ids do nothing.
    void OnCellClicked(int id);

    // System commands: the command list's (About, Start at login, Settings…); the rest go to
    // the default handling.
    void OnSysCommand(WPARAM command, LPARAM lParam) { m_menu.OnSysCommand(command, lParam); }

    // Shows text in one line under the report pane for the rest of the run.
    void ShowNote(std::u16string_view text);

    // The options, held for the run only; nothing else reads them.
    bool m_bLogLunch = false;
    bool m_bLogOffHours = false;
    bool m_bLogWeekend = false;

    CReportPane& pane() { return m_pane; }

  private:
    template <class T>
    friend LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSettings();
    void ApplyDpi(UINT dpi);
    void LayoutChildren();
    LRESULT ColourStatic(HDC dc, HWND control);
    void FreeFonts();

    HINSTANCE m_hInstance;
    CWinRecorder& m_recorder;
    CReportViews m_views;  // which view is shown, and its report
    IFileSystem& m_files;
    std::u16string m_strSettingsPath;
    CCommandList m_commands;
    CWinMenu m_menu;  // draws m_commands
    std::function<void(UINT, WPARAM, LPARAM)> m_onSessionMessage;

    HWND m_hWnd = nullptr;
    HWND m_hBanner = nullptr;
    HWND m_hCells[kPageCells] = {};
    CReportPane m_pane;
    HWND m_hNote = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    HFONT m_hBannerFont = nullptr;
    HFONT m_hCellFont = nullptr;
    HBRUSH m_hBannerBrush = nullptr;
    HBRUSH m_hCellBrush = nullptr;
    HBRUSH m_hPaperBrush = nullptr;
    double m_dScale = 1.0;
    bool m_bSessionNotified = false;
};

}  // namespace vesmar
