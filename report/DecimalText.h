// Numbers with two decimals, as the chart values of a report are written ("75.00").
#pragma once

#include <string>

namespace vesmar {

// Appends value in fixed notation with two decimals. The exact binary value is rounded, and a
// value exactly halfway between two results rounds away from zero (0.125 gives "0.13"); a
// negative value keeps its sign even when it rounds to zero, as printf's "%.2f" does.
void AppendTwoDecimals(std::u16string& text, double value);

}  // namespace vesmar
