// The window-system backends built into this program, in one table, and the choice among them
// for this session.
#pragma once

#include <span>

#include "platform/DesktopSelection.h"

namespace vesmar {

// Every backend this build has, in the order a session of its kind tries them.
std::span<const BackendEntry> DesktopBackends();

// Selects the backend for this process's session; the one taken reports to log.
DesktopSelection SelectThisDesktop(ILogger& log);

}  // namespace vesmar
