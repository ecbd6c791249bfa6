// The real window-system backends of this machine, behind the selection: the program asks for
// the one that sees the focused window in this session.
#pragma once

#include "platform/DesktopSelection.h"

namespace vesmar {

class CDesktopBackendOpener : public IBackendOpener {
  public:
    std::unique_ptr<IDesktopBackend> Open(BackendKind kind, const SessionEnvironment& env,
                                          std::string& whyNot,
                                          std::optional<SetupOffer>& offer) override;
};

// Selects the backend for this process's session.
DesktopSelection SelectThisDesktop();

}  // namespace vesmar
