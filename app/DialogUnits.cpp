/*
 * Converts dialog units to pixels using a font's measured average letter width and line height.
 * MulDiv does the integer scaling with rounding.
 */
#include "app/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>

namespace vesmar {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The 64-bit product cannot overflow for any pair of ints. For example, MulDiv(7, 3, 2) gives
    // (21 + 1) / 2 = 11, and MulDiv(-7, 3, 2) gives -11.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    // The average over the 52 Latin letters, rounded, as dialog managers measure it.
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // width / 26 is twice the average width, and (x + 1) / 2 rounds it. For example, 338 pixels
    // gives 13, so cx is 7 (an average of 6.5 rounded up).
    return {(width / 26 + 1) / 2, metrics.height()};
}

QFont DialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

// Both edges are mapped, not the width, so rectangles that share an edge in units still share it
// in pixels. For example, left 3, width 5 and cx 6 give left 5 and right 12, a width of 7; mapping
// the width alone would give 8.
QRect MapDialogRect(const QRect& units, DialogBaseUnits base) {
    const int left = MulDiv(units.left(), base.cx, 4);
    const int top = MulDiv(units.top(), base.cy, 8);
    const int right = MulDiv(units.left() + units.width(), base.cx, 4);
    const int bottom = MulDiv(units.top() + units.height(), base.cy, 8);
    return QRect(left, top, right - left, bottom - top);
}

QSize MapDialogSize(const QSize& units, DialogBaseUnits base) {
    return MapDialogRect(QRect(QPoint(0, 0), units), base).size();
}

}  // namespace vesmar
