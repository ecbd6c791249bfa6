// Opening the sway backend for the selection.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// Sway's IPC on env.swaySocket; null with whyNot set when sway does not answer there.
std::unique_ptr<IDesktopBackend> OpenSwayBackend(const SessionEnvironment& env,
                                                 std::string& whyNot);

}  // namespace vesmar
