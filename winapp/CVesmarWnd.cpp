#include "winapp/CVesmarWnd.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/windows/SingleInstance.h"
#include "platform/windows/WindowsPresence.h"
#include "report/PageLook.h"
#include "winapp/CAboutDlg.h"
#include "winapp/COptionDialog.h"
#include "winapp/CSettingsDialog.h"
#include "winapp/ObjectWindowProc.h"
#include "winapp/PageColour.h"
#include "winapp/ResourceIds.h"

namespace vesmar {
namespace {

constexpr COLORREF kBannerColour = ColourOf(page::kBanner);
constexpr COLORREF kCellColour = ColourOf(page::kCell);
constexpr COLORREF kWhite = ColourOf(page::kHeaderText);
constexpr COLORREF kPaperColour = ColourOf(page::kPaper);

// The main window's size at 96 DPI: the page's 730 x 452 dialog units in an 8 point font.
constexpr int kWindowWidth = 1095;
constexpr int kWindowHeight = 735;
// The note's line under the pane at 96 DPI.
constexpr int kNoteHeight = 22;

// The running program's executable, for the autostart entry.
std::u16string ThisProgram() {
    wchar_t program[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH * 4);
    return std::u16string(program, program + length);
}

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
      m_recorder(recorder),
      m_views(recorder.session(), clock),
      m_files(files),
      m_strSettingsPath(std::move(settingsPath)),
      m_commands(&autostart, ThisProgram(), messages,
                 {[this] { ShowAboutBox(m_hInstance, m_hWnd); }, [this] { OnSettings(); }}),
      m_menu(m_commands) {
    m_commands.SetSettingsAvailable(!m_strSettingsPath.empty());
}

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
    m_hPaperBrush = CreateSolidBrush(kPaperColour);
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

    m_hWnd = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, Wide(page::kWindowTitle).c_str(),
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                             kWindowWidth, kWindowHeight, nullptr, nullptr, m_hInstance, this);
    if (!m_hWnd) return false;

    const DWORD staticStyle = WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX;
    m_hBanner = CreateWindowExW(0, L"STATIC", Wide(page::kBannerText).c_str(), staticStyle, 0, 0, 0,
                                0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBannerId)),
                                m_hInstance, nullptr);
    for (std::size_t i = 0; i < kPageCells; ++i) {
        m_hCells[i] = CreateWindowExW(
            0, L"STATIC", Wide(kPageCellTable[i].text).c_str(), staticStyle | SS_NOTIFY, 0, 0, 0, 0,
            m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstCellId + i)), m_hInstance,
            nullptr);
    }
    if (!m_pane.Create(m_hWnd, kReportPaneId, m_hInstance)) return false;
    m_hNote = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0, 0, 0, 0, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNoteId)), m_hInstance, nullptr);
    SendMessageW(m_hNote, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);

    m_menu.Attach(m_hWnd);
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
    const PageCell& shown = kPageCellTable[cell];
    if (shown.action == CellAction::kOption) {
        OnOption();
    } else {
        OnPeriodStat(shown.elementId);
    }
}

void CVesmarWnd::OnDayStat() { OnPeriodStat(kPageCellTable[0].elementId); }

void CVesmarWnd::OnPeriodStat(std::u16string_view element) {
    if (auto report = m_views.OpenCell(element)) m_pane.ShowReport(std::move(*report));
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

void CVesmarWnd::ShowNote(std::u16string_view text) {
    if (!m_hNote) return;
    const std::wstring line(text.begin(), text.end());
    SetWindowTextW(m_hNote, line.c_str());
    ShowWindow(m_hNote, SW_SHOWNA);
    LayoutChildren();
}

void CVesmarWnd::ApplyDpi(UINT dpi) {
    m_dScale = dpi > 0 ? dpi / 96.0 : 1.0;
    FreeFonts();
    // The banner's large bold Arial Black, the cells' small one.
    const std::wstring headerFont = Wide(page::kHeaderFont);
    m_hBannerFont =
        MakeFont(static_cast<int>(std::lround(18 * m_dScale)), FW_BOLD, headerFont.c_str());
    m_hCellFont =
        MakeFont(static_cast<int>(std::lround(11 * m_dScale)), FW_NORMAL, headerFont.c_str());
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
    // The note, when shown, takes one line at the bottom; the pane the rest.
    // Its own style, not IsWindowVisible: the note counts while the window is still hidden.
    const int note = m_hNote && (GetWindowLongW(m_hNote, GWL_STYLE) & WS_VISIBLE)
                         ? static_cast<int>(std::lround(kNoteHeight * m_dScale))
                         : 0;
    const int paneHeight = std::max(0, static_cast<int>(client.bottom) - header.height - note);
    place(m_pane.hwnd(), {0, header.height, static_cast<int>(client.right), paneHeight});
    if (note > 0) {
        place(m_hNote, {0, header.height + paneHeight, static_cast<int>(client.right), note});
    }
}

LRESULT CVesmarWnd::ColourStatic(HDC dc, HWND control) {
    if (control == m_hNote) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, kWhite);
        return reinterpret_cast<LRESULT>(m_hPaperBrush);
    }
    SetTextColor(dc, kWhite);
    if (control == m_hBanner) {
        SetBkColor(dc, kBannerColour);
        return reinterpret_cast<LRESULT>(m_hBannerBrush);
    }
    SetBkColor(dc, kCellColour);
    return reinterpret_cast<LRESULT>(m_hCellBrush);
}

LRESULT CVesmarWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The recorder's timers and ways out, then the menu's messages.
    LRESULT handled = 0;
    if (m_recorder.OnWindowMessage(m_hWnd, message, wParam, handled)) return handled;
    if (m_menu.OnWindowMessage(message, wParam, lParam, handled)) return handled;
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == STN_CLICKED) OnCellClicked(LOWORD(wParam));
            return 0;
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
