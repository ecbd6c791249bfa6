// Opening the GNOME backend for the selection.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// GNOME Shell 43 or later with Vesmar's extension enabled in it, over the session bus; the
// program's Qt application must exist. Null with whyNot set otherwise, and offer set when
// installing or enabling the extension would help.
std::unique_ptr<IDesktopBackend> OpenGnomeBackend(const SessionEnvironment& env,
                                                  std::string& whyNot,
                                                  std::optional<SetupOffer>& offer);

}  // namespace vesmar
