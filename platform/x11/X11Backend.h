// Opening the X11 backend for the selection.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// The X11 window system on env.display; null with whyNot set when the server cannot be reached.
std::unique_ptr<IDesktopBackend> OpenX11Backend(const SessionEnvironment& env, std::string& whyNot);

}  // namespace vesmar
