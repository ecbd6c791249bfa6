// The scrolling part of the window that shows one view: its title line, then for each table
// (window captions, then programs) its rows, duration and key, on alternating grey, and its pie
// under them, drawn natively with GDI+. Only the rows in sight are drawn, so a month of rows
// scrolls as smoothly as a day. The pane's window text is the view's title line, for tools that
// read the window (its class is kReportPaneClass).
#pragma once

#include <windows.h>

#include <optional>

#include "report/ReportModel.h"
#include "winapp/PageLayout.h"

namespace vesmar {

inline constexpr wchar_t kReportPaneClass[] = L"VesmarReportPane";

class CReportPane {
  public:
    CReportPane() = default;
    ~CReportPane();
    CReportPane(const CReportPane&) = delete;
    CReportPane& operator=(const CReportPane&) = delete;

    // Makes the pane a child of parent with control id; false when the window could not be made.
    bool Create(HWND parent, int id, HINSTANCE instance);
    HWND hwnd() const { return m_hWnd; }

    // Shows report from the top; it replaces the one shown.
    void ShowReport(ReportModel report);
    const std::optional<ReportModel>& report() const { return m_report; }

    // The window's DPI changed (or was first known): sizes and fonts follow it.
    void SetScale(double scale);

    // Scrolls by whole lines (mouse wheel, arrow keys), positive downwards.
    void ScrollBy(int pixels);
    int scrollPosition() const { return m_nScroll; }
    const ReportLayout& layout() const { return m_layout; }

  private:
    template <class T>
    friend LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void Paint(HDC dc, const RECT& client);
    void PaintTable(HDC dc, const ReportTableData& table, const TableLayout& layout, int top,
                    int bottom);
    void OnVScroll(WORD request);
    void Relayout();
    void MakeFonts();
    void FreeFonts();
    int LineHeight() const;

    HWND m_hWnd = nullptr;
    std::optional<ReportModel> m_report;
    ReportLayout m_layout;
    double m_dScale = 1.0;
    int m_nScroll = 0;
    HFONT m_hTextFont = nullptr;
    HFONT m_hTitleFont = nullptr;
};

}  // namespace vesmar
