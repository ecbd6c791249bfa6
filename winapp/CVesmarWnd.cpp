#include "winapp/CVesmarWnd.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/windows/SingleInstance.h"
#include "platform/windows/WindowsPresence.h"
#include "report/PeriodStats.h"
#include "report/ReportModel.h"
#include "winapp/CAboutDlg.h"
#include "winapp/COptionDialog.h"
#include "winapp/CSettingsDialog.h"
#include "winapp/ObjectWindowProc.h"
#include "winapp/ResourceIds.h"

namespace vesmar {
namespace {

constexpr COLORREF kBannerColour = RGB(0x46, 0xB6, 0x16);
constexpr COLORREF kCellColour = RGB(0x00, 0x99, 0x33);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// The page's cells, left to right: the element id each stands for and its text.
struct Cell {
    const char16_t* element;
    const wchar_t* text;
};
constexpr Cell kCells[kPageCells] = {{u"dayStat", L"Today statistics"},
                                     {u"weekStat", L"This week statistics"},
                                     {u"sevenDaysStat", L"7 days statistics"},
                                     {u"monthStat", L"This month statistics"},
                                     {u"option", L"Option"}};

// The main window's size at 96 DPI: the page's 730 x 452 dialog units in an 8 point font.
constexpr int kWindowWidth = 1095;
constexpr int kWindowHeight = 735;

HFONT MakeFont(int pixels, int weight, const wchar_t* face) {
    return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                       face);
}

}  // namespace

CVesmarWnd::CVesmarWnd(HINSTANCE instance, const IClock& clock, CWinRecorder& recorder,
                       IAutostart& autostart, IFileSystem& files, IMessageSink& messages,
                       std::u16string settingsPath)
    : m_hInstance(instance),
      m_clock(clock),
      m_recorder(recorder),
      m_autostart(autostart),
      m_files(files),
      m_messages(messages),
      m_strSettingsPath(std::move(settingsPath)) {}

CVesmarWnd::~CVesmarWnd() {
    if (m_hWnd) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    FreeFonts();
    for (HBRUSH brush : {m_hBannerBrush, m_hCellBrush, m_hPaperBrush}) {
        if (brush) DeleteObject(brush);
    }
    for (HICON icon : {m_hIcon, m_hSmallIcon}) {
        if (icon) DestroyIcon(icon);
    }
}

bool CVesmarWnd::Create() {
    m_hBannerBrush = CreateSolidBrush(kBannerColour);
    m_hCellBrush = CreateSolidBrush(kCellColour);
    m_hPaperBrush = CreateSolidBrush(kWhite);
    m_hIcon =
        static_cast<HICON>(LoadImageW(m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    m_hSmallIcon = static_cast<HICON>(LoadImageW(m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ObjectWindowProc<CVesmarWnd>;
    wc.hInstance = m_hInstance;
    wc.hIcon = m_hIcon;
    wc.hIconSm = m_hSmallIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = m_hPaperBrush;
    wc.lpszClassName = kMainWindowClass;
    if (!RegisterClassExW(&wc)) return false;

    m_hWnd = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, L"Logging Application Time",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                             kWindowWidth, kWindowHeight, nullptr, nullptr, m_hInstance, this);
    if (!m_hWnd) return false;

    const DWORD staticStyle = WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX;
    m_hBanner = CreateWindowExW(
        0, L"STATIC", L"Logging Your Computer Activities", staticStyle, 0, 0, 0, 0, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBannerId)), m_hInstance, nullptr);
    for (std::size_t i = 0; i < kPageCells; ++i) {
        m_hCells[i] = CreateWindowExW(
            0, L"STATIC", kCells[i].text, staticStyle | SS_NOTIFY, 0, 0, 0, 0, m_hWnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstCellId + i)), m_hInstance, nullptr);
    }
    if (!m_pane.Create(m_hWnd, kReportPaneId, m_hInstance)) return false;

    AddMenuItems();
    // Lock and unlock of this session arrive as WM_WTSSESSION_CHANGE.
    m_bSessionNotified = RegisterSessionNotifications(m_hWnd);
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));

    ApplyDpi(GetDpiForWindow(m_hWnd));
    // The page's size for this DPI, within the work area of the window's monitor, centred.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const int width = std::min(static_cast<int>(std::lround(kWindowWidth * m_dScale)),
                               static_cast<int>(work.right - work.left));
    const int height = std::min(static_cast<int>(std::lround(kWindowHeight * m_dScale)),
                                static_cast<int>(work.bottom - work.top));
    SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutChildren();
    return true;
}

void CVesmarWnd::AddMenuItems() {
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kStartAtLoginCommand, L"Start at &login");
    AppendMenuW(menu, MF_STRING | (m_strSettingsPath.empty() ? MF_GRAYED : 0), kSettingsCommand,
                L"&Settings…");
    wchar_t about[128] = {};
    if (LoadStringW(m_hInstance, IDS_ABOUT_VESMAR, about, 128) > 0) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kAboutCommand, about);
    }
    UpdateStartAtLogin();
}

void CVesmarWnd::UpdateStartAtLogin() {
    // The entry may have been made or removed by hand since the menu was last open.
    CheckMenuItem(GetSystemMenu(m_hWnd, FALSE), kStartAtLoginCommand,
                  MF_BYCOMMAND | (m_autostart.IsEnabled() ? MF_CHECKED : MF_UNCHECKED));
}

void CVesmarWnd::ToggleStartAtLogin() {
    Status done = Status();
    if (m_autostart.IsEnabled()) {
        done = m_autostart.Disable();
    } else {
        wchar_t program[MAX_PATH * 4] = {};
        const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH * 4);
        done = m_autostart.Enable(std::u16string(program, program + length));
    }
    if (!done) {
        const std::string& why = done.error().message;
        m_messages.ShowMessage(std::u16string(why.begin(), why.end()));
    }
    UpdateStartAtLogin();
}

void CVesmarWnd::OnSettings() {
    if (m_strSettingsPath.empty()) return;
    CSettingsDialog dlg(m_strSettingsPath, m_files);
    // The recorder would see the file's change at its next tick; applied at once instead.
    if (dlg.DoModal(m_hInstance, m_hWnd) == IDOK) m_recorder.ReloadSettings();
}

void CVesmarWnd::BringToFront() {
    if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_RESTORE);
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
}

void CVesmarWnd::OnCellClicked(int id) {
    const int cell = id - kFirstCellId;
    if (cell < 0 || cell >= static_cast<int>(kPageCells)) return;
    const std::u16string_view element = kCells[cell].element;
    if (element == u"dayStat") {
        OnDayStat();
    } else if (element == u"option") {
        OnOption();
    } else {
        OnPeriodStat(element);
    }
}

void CVesmarWnd::OnDayStat() {
    const CDayCycle* cycle = m_recorder.dayCycle();
    if (cycle == nullptr) return;
    // The ticks held back while the away threshold decides show as credited: the click that
    // asked for the view is input, which credits them at the next tick.
    UsageTablePair tables;
    cycle->CopyTablesWithHeld(tables);
    m_pane.ShowReport(TodayReport(tables.caption, tables.program, cycle->current(), m_clock));
}

void CVesmarWnd::OnPeriodStat(std::u16string_view element) {
    const CDayCycle* cycle = m_recorder.dayCycle();
    if (cycle == nullptr) return;
    // The day check runs first, so the tables go to the files of the date they belong to; the
    // period then ends at the latest tick's date.
    m_recorder.Save(SaveOrigin::kUser);
    const std::optional<Period> period = PeriodFromElementId(element);
    if (!period) return;
    m_pane.ShowReport(PeriodReport(*period, cycle->current(), m_clock, m_recorder.location(),
                                   m_recorder.logFiles()));
}

void CVesmarWnd::OnOption() {
    COptionDialog dlg;
    dlg.m_bLogLunch = m_bLogLunch;
    dlg.m_bLogOffHours = m_bLogOffHours;
    dlg.m_bLogWeekend = m_bLogWeekend;
    if (dlg.DoModal(m_hInstance, m_hWnd) == IDOK) {
        m_bLogLunch = dlg.m_bLogLunch;
        m_bLogOffHours = dlg.m_bLogOffHours;
        m_bLogWeekend = dlg.m_bLogWeekend;
    }
}

void CVesmarWnd::OnSysCommand(WPARAM command, LPARAM lParam) {
    switch (command & 0xFFF0) {
        case kAboutCommand:
            ShowAboutBox(m_hInstance, m_hWnd);
            return;
        case kStartAtLoginCommand:
            ToggleStartAtLogin();
            return;
        case kSettingsCommand:
            OnSettings();
            return;
        default:
            DefWindowProcW(m_hWnd, WM_SYSCOMMAND, command, lParam);
            return;
    }
}

void CVesmarWnd::ApplyDpi(UINT dpi) {
    m_dScale = dpi > 0 ? dpi / 96.0 : 1.0;
    FreeFonts();
    // The banner's large bold Arial Black, the cells' small one.
    m_hBannerFont = MakeFont(static_cast<int>(std::lround(18 * m_dScale)), FW_BOLD, L"Arial Black");
    m_hCellFont = MakeFont(static_cast<int>(std::lround(11 * m_dScale)), FW_NORMAL, L"Arial Black");
    SendMessageW(m_hBanner, WM_SETFONT, reinterpret_cast<WPARAM>(m_hBannerFont), TRUE);
    for (HWND cell : m_hCells) {
        SendMessageW(cell, WM_SETFONT, reinterpret_cast<WPARAM>(m_hCellFont), TRUE);
    }
    m_pane.SetScale(m_dScale);
}

void CVesmarWnd::FreeFonts() {
    if (m_hBannerFont) DeleteObject(m_hBannerFont);
    if (m_hCellFont) DeleteObject(m_hCellFont);
    m_hBannerFont = m_hCellFont = nullptr;
}

void CVesmarWnd::LayoutChildren() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const HeaderLayout header = LayoutHeader(client.right, m_dScale);
    const auto place = [](HWND child, const LayoutRect& r) {
        MoveWindow(child, r.x, r.y, r.width, r.height, TRUE);
    };
    place(m_hBanner, header.banner);
    for (std::size_t i = 0; i < kPageCells; ++i) place(m_hCells[i], header.cells[i]);
    place(m_pane.hwnd(), {0, header.height, static_cast<int>(client.right),
                          std::max(0, static_cast<int>(client.bottom) - header.height)});
}

LRESULT CVesmarWnd::ColourStatic(HDC dc, HWND control) {
    SetTextColor(dc, kWhite);
    if (control == m_hBanner) {
        SetBkColor(dc, kBannerColour);
        return reinterpret_cast<LRESULT>(m_hBannerBrush);
    }
    SetBkColor(dc, kCellColour);
    return reinterpret_cast<LRESULT>(m_hCellBrush);
}

LRESULT CVesmarWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            m_recorder.OnTimer(wParam);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == STN_CLICKED) OnCellClicked(LOWORD(wParam));
            return 0;
        case WM_SYSCOMMAND:
            OnSysCommand(wParam, lParam);
            return 0;
        case WM_CONTEXTMENU: {
            // A right click anywhere in the window opens its menu, as in the Qt window.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1) GetCursorPos(&at);  // from the keyboard
            HMENU menu = GetSystemMenu(m_hWnd, FALSE);
            UpdateStartAtLogin();
            const UINT command = static_cast<UINT>(TrackPopupMenu(
                menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr));
            if (command != 0) OnSysCommand(command, MAKELPARAM(at.x, at.y));
            return 0;
        }
        case WM_INITMENUPOPUP:
            if (HIWORD(lParam)) UpdateStartAtLogin();
            break;
        case WM_CTLCOLORSTATIC:
            return ColourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_SIZE:
            if (m_pane.hwnd()) LayoutChildren();
            return 0;
        case WM_MOUSEWHEEL:
            // The wheel goes to the window with the focus; the report is what scrolls.
            return SendMessageW(m_pane.hwnd(), message, wParam, lParam);
        case WM_DPICHANGED: {
            ApplyDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            LayoutChildren();
            return 0;
        }
        case WM_WTSSESSION_CHANGE:
        case WM_POWERBROADCAST:
            if (m_onSessionMessage) m_onSessionMessage(message, wParam, lParam);
            return message == WM_POWERBROADCAST ? TRUE : 0;
        case WM_QUERYENDSESSION:
            // The session may still be kept (another program refuses to end), so a failure here
            // is told in a box as any other; the end itself is quiet.
            m_recorder.Save(SaveOrigin::kUser);
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) {
                m_recorder.SetQuiet();
                m_recorder.Stop();
            }
            return 0;
        case WM_CLOSE:
            m_recorder.Stop();
            DestroyWindow(m_hWnd);
            return 0;
        case WM_DESTROY:
            if (m_bSessionNotified) UnregisterSessionNotifications(m_hWnd);
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            // The window is gone; nothing may reach it through this object any more.
            HWND hwnd = std::exchange(m_hWnd, nullptr);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        default:
            // A second start asks this window to show itself.
            if (message == SingleInstance::ShowMessage()) {
                BringToFront();
                return 0;
            }
            break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace vesmar
