// The page's colours and texts (report/PageLook.h) in the forms GDI takes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "report/PageLook.h"

namespace vesmar {

constexpr COLORREF ColourOf(const PageColour& colour) {
    return RGB(colour.red(), colour.green(), colour.blue());
}

inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

}  // namespace vesmar
