// Lays dialogs out in dialog units, as their templates are written: a horizontal unit is a
// quarter of the dialog font's average character width, a vertical unit an eighth of its height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace vesmar {

// The average character width (cx) and the height (cy) of a font, in pixels.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
};

// number * numerator / denominator, rounded half away from zero; -1 when denominator is 0.
int MulDiv(int number, int numerator, int denominator);

DialogBaseUnits BaseUnitsOf(const QFont& font);

// The 8-point dialog font: the application's font family at 8 points.
QFont DialogFont();

QRect MapDialogRect(const QRect& units, DialogBaseUnits base);
QSize MapDialogSize(const QSize& units, DialogBaseUnits base);

}  // namespace vesmar
