// The About box (template 100): "Vesmar, Version 1.0" and OK. OK, Escape and the close box end
// it; recording goes on meanwhile, as the window's timers keep running.
#pragma once

#include <windows.h>

namespace vesmar {

void ShowAboutBox(HINSTANCE instance, HWND owner);

}  // namespace vesmar
