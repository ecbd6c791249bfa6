// Draws a report table's pie with GDI+: the three-dimensional pie of the chart image, from the
// same slice geometry (report/PieSlices.h): the same slices, values, angles, colours, ellipse and
// label places, each label beside its slice on a leader line.
#pragma once

#include <windows.h>
// GDI+ needs COM's declarations, which WIN32_LEAN_AND_MEAN leaves out, and the min and max that
// NOMINMAX keeps out of <windows.h>.
#include <objidl.h>
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <span>

#include "report/PieSlices.h"

namespace vesmar {

// GDI+ started for as long as the object lives; one per program (or test).
class CGdiplusSession {
  public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;

    bool ok() const { return m_bOk; }

  private:
    ULONG_PTR m_token = 0;
    bool m_bOk = false;
};

// The pie of slices in the picture at (left, top), width x height pixels. No slices, or slices
// that sum to nothing, give an empty grey pie. fontFamily names the labels' font.
void PaintPie(Gdiplus::Graphics& graphics, std::span<const PieSlice> slices, float left, float top,
              float width, float height, const wchar_t* fontFamily = L"Arial");

// Looks the labels' font up once ahead of the first pie: the first look-up enumerates the
// system's fonts, which takes seconds where there are thousands of them (wine on a desktop
// Linux), and is better spent before the user clicks than after.
void PreparePieLabels(const wchar_t* fontFamily = L"Arial");

}  // namespace vesmar
