#include "winapp/CReportPane.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "report/DurationText.h"
#include "winapp/ObjectWindowProc.h"
#include "winapp/PageColour.h"
#include "winapp/PiePainter.h"

namespace vesmar {
namespace {

constexpr COLORREF kPaper = ColourOf(page::kPaper);
constexpr COLORREF kInk = ColourOf(page::kInk);
// The rows' two greys, as the page's table draws them.
constexpr COLORREF kEvenRow = ColourOf(page::kEvenRow);
constexpr COLORREF kOddRow = ColourOf(page::kOddRow);
constexpr COLORREF kRule = ColourOf(page::kRule);

void FillRectColour(HDC dc, const RECT& rect, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// The width of the widest duration text among table's rows, in dc's font.
int WidestDuration(HDC dc, const ReportTableData& table) {
    int widest = 0;
    for (const auto& row : table.rows) {
        const std::wstring text = Wide(FormatDuration(row.m_nSeconds));
        SIZE size{};
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size)) {
            widest = std::max(widest, static_cast<int>(size.cx));
        }
    }
    return widest;
}

RECT ToRect(const LayoutRect& r, int dy) { return {r.x, r.y - dy, r.right(), r.bottom() - dy}; }

}  // namespace

CReportPane::~CReportPane() {
    if (m_hWnd) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    FreeFonts();
}

bool CReportPane::Create(HWND parent, int id, HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, kReportPaneClass, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &ObjectWindowProc<CReportPane>;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kReportPaneClass;
        if (!RegisterClassExW(&wc)) return false;
    }
    m_hWnd =
        CreateWindowExW(0, kReportPaneClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 0, 0,
                        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
    if (!m_hWnd) return false;
    MakeFonts();
    Relayout();
    return true;
}

LRESULT CReportPane::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything, from a buffer
        case WM_SIZE:
            Relayout();
            return 0;
        case WM_VSCROLL:
            OnVScroll(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam);
            ScrollBy(-notches * 3 * LineHeight() / WHEEL_DELTA);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus(m_hWnd);
            return 0;
        case WM_NCDESTROY: {
            // The window is gone (with its parent); nothing may reach it through this object.
            HWND hwnd = std::exchange(m_hWnd, nullptr);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            RECT client{};
            GetClientRect(m_hWnd, &client);
            const int page = std::max(1, static_cast<int>(client.bottom) - LineHeight());
            switch (wParam) {
                case VK_DOWN:
                    ScrollBy(LineHeight());
                    return 0;
                case VK_UP:
                    ScrollBy(-LineHeight());
                    return 0;
                case VK_NEXT:
                    ScrollBy(page);
                    return 0;
                case VK_PRIOR:
                    ScrollBy(-page);
                    return 0;
                case VK_HOME:
                    ScrollBy(-m_layout.contentHeight);
                    return 0;
                case VK_END:
                    ScrollBy(m_layout.contentHeight);
                    return 0;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CReportPane::ShowReport(ReportModel report) {
    m_report = std::move(report);
    SetWindowTextW(m_hWnd, Wide(m_report->title).c_str());
    m_nScroll = 0;
    Relayout();
    // Drawn now, not at the next idle moment: whoever clicked sees the view at once.
    UpdateWindow(m_hWnd);
}

void CReportPane::SetScale(double scale) {
    m_dScale = scale > 0 ? scale : 1.0;
    MakeFonts();
    Relayout();
}

int CReportPane::LineHeight() const { return static_cast<int>(std::lround(16 * m_dScale)); }

void CReportPane::MakeFonts() {
    FreeFonts();
    // The page's small Arial, and its heading half as large again and bold.
    const int text = -static_cast<int>(std::lround(13 * m_dScale));
    m_hTextFont = CreateFontW(text, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                              DEFAULT_PITCH, L"Arial");
    m_hTitleFont = CreateFontW(text * 3 / 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                               DEFAULT_PITCH, L"Arial");
}

void CReportPane::FreeFonts() {
    if (m_hTextFont) DeleteObject(m_hTextFont);
    if (m_hTitleFont) DeleteObject(m_hTitleFont);
    m_hTextFont = m_hTitleFont = nullptr;
}

void CReportPane::Relayout() {
    if (!m_hWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const std::size_t captions = m_report ? m_report->captions.rows.size() : 0;
    const std::size_t filenames = m_report ? m_report->filenames.rows.size() : 0;
    m_layout = LayoutReport(client.right, m_dScale, LineHeight(), captions, filenames);
    if (m_report) {
        HDC dc = GetDC(m_hWnd);
        const HGDIOBJ oldFont = SelectObject(dc, m_hTextFont);
        const int padding = static_cast<int>(std::lround(3 * m_dScale));
        FitDurationColumn(m_layout.captions, WidestDuration(dc, m_report->captions), padding);
        FitDurationColumn(m_layout.filenames, WidestDuration(dc, m_report->filenames), padding);
        SelectObject(dc, oldFont);
        ReleaseDC(m_hWnd, dc);
    }
    const int content = m_report ? m_layout.contentHeight : 0;
    m_nScroll = ClampScroll(m_nScroll, content, client.bottom);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, content - 1);
    info.nPage = static_cast<UINT>(std::max(0L, client.bottom));
    info.nPos = m_nScroll;
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReportPane::ScrollBy(int pixels) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int content = m_report ? m_layout.contentHeight : 0;
    const int position = ClampScroll(m_nScroll + pixels, content, client.bottom);
    if (position == m_nScroll) return;
    m_nScroll = position;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = m_nScroll;
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReportPane::OnVScroll(WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int page = static_cast<int>(info.nPage);
    switch (request) {
        case SB_LINEUP:
            ScrollBy(-LineHeight());
            break;
        case SB_LINEDOWN:
            ScrollBy(LineHeight());
            break;
        case SB_PAGEUP:
            ScrollBy(-page);
            break;
        case SB_PAGEDOWN:
            ScrollBy(page);
            break;
        case SB_TOP:
            ScrollBy(-m_layout.contentHeight);
            break;
        case SB_BOTTOM:
            ScrollBy(m_layout.contentHeight);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollBy(info.nTrackPos - m_nScroll);
            break;
        default:
            break;
    }
}

void CReportPane::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Drawn into a buffer first, so that scrolling does not flicker.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap =
        CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
    HGDIOBJ old = SelectObject(buffer, bitmap);
    Paint(buffer, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, old);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    EndPaint(m_hWnd, &ps);
}

void CReportPane::Paint(HDC dc, const RECT& client) {
    FillRectColour(dc, client, kPaper);
    if (!m_report) return;
    const int top = m_nScroll, bottom = m_nScroll + client.bottom;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);

    HGDIOBJ oldFont = SelectObject(dc, m_hTitleFont);
    RECT title = ToRect(m_layout.title, m_nScroll);
    const std::wstring titleText = Wide(m_report->title);
    DrawTextW(dc, titleText.c_str(), static_cast<int>(titleText.size()), &title,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    SelectObject(dc, m_hTextFont);
    PaintTable(dc, m_report->captions, m_layout.captions, top, bottom);
    const RECT rule{0, m_layout.ruleY - m_nScroll, client.right,
                    m_layout.ruleY - m_nScroll + std::max(1, static_cast<int>(m_dScale))};
    FillRectColour(dc, rule, kRule);
    PaintTable(dc, m_report->filenames, m_layout.filenames, top, bottom);
    SelectObject(dc, oldFont);
}

void CReportPane::PaintTable(HDC dc, const ReportTableData& table, const TableLayout& layout,
                             int top, int bottom) {
    const auto [first, last] = layout.RowsIn(top, bottom);
    const int padding = static_cast<int>(std::lround(3 * m_dScale));
    for (std::size_t row = first; row < last; ++row) {
        const RECT rect = ToRect(layout.RowRect(row), top);
        FillRectColour(dc, rect, row % 2 == 0 ? kEvenRow : kOddRow);
        SetBkMode(dc, TRANSPARENT);
        RECT duration{rect.left + padding, rect.top, rect.left + layout.durationWidth, rect.bottom};
        const std::wstring time = Wide(FormatDuration(table.rows[row].m_nSeconds));
        DrawTextW(dc, time.c_str(), static_cast<int>(time.size()), &duration,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        RECT key{rect.left + layout.durationWidth + padding, rect.top, rect.right - padding,
                 rect.bottom};
        const std::wstring text = Wide(table.rows[row].m_strKey);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &key,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    const LayoutRect& pie = layout.pie;
    if (pie.bottom() <= top || pie.y >= bottom || pie.width <= 0) return;
    Gdiplus::Graphics graphics(dc);
    PaintPie(graphics, table.slices, static_cast<float>(pie.x), static_cast<float>(pie.y - top),
             static_cast<float>(pie.width), static_cast<float>(pie.height));
}

}  // namespace vesmar
