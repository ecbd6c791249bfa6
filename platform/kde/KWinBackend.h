// Opening the KWin backend for the selection.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// Starts the active-window script in the session's KWin; null with whyNot set when KWin is not
// on the session bus or refuses the script. Needs a running Qt application: calls arrive through
// its event loop.
std::unique_ptr<IDesktopBackend> OpenKWinBackend(const SessionEnvironment& env,
                                                 std::string& whyNot);

}  // namespace vesmar
