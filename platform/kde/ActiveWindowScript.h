// The text of ActiveWindowScript.js, built into the program (the build generates its .cpp), so
// KWin always gets the script this program was built with.
#pragma once

namespace vesmar {

extern const char* const kActiveWindowScript;

}  // namespace vesmar
