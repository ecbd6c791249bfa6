// Which presence source (input and the screen lock) serves the desktop backend in use: the
// per-desktop choice, in one place at the program's assembly.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopBackend.h"
#include "platform/Presence.h"

namespace vesmar {

// The desktop's word on the user being there for backend; null with whyNot set where Vesmar has
// none, and then every tick counts, as it always did.
std::unique_ptr<IPresence> OpenPresence(const IDesktopBackend& backend, std::string& whyNot);

}  // namespace vesmar
