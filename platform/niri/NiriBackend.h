// Opening the niri backend for the selection.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// niri's IPC on env.niriSocket; null with whyNot set when niri does not answer there.
std::unique_ptr<IDesktopBackend> OpenNiriBackend(const SessionEnvironment& env,
                                                 std::string& whyNot);

}  // namespace vesmar
