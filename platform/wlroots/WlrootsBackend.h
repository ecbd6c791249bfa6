// Opening the generic wlroots backend (the foreign-toplevel protocol) for the selection.
#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSelection.h"

namespace vesmar {

// The compositor on env.waylandDisplay through zwlr_foreign_toplevel_manager_v1; null with whyNot
// set when it cannot be reached or does not offer the protocol. App ids are mapped to programs
// through /proc and the XDG applications folders of this user.
std::unique_ptr<IDesktopBackend> OpenWlrootsBackend(const SessionEnvironment& env,
                                                    std::string& whyNot);

}  // namespace vesmar
