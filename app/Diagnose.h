// vesmar --diagnose: how the program would find its way to the desktop's window system.
#pragma once

#include "platform/Logger.h"

namespace vesmar {

// Prints the session type, the window-system backend in use and why each other backend was not
// taken, then returns the program's exit status. log hears what a backend says while it is tried.
int RunDiagnose(ILogger& log);

}  // namespace vesmar
