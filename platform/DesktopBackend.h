// A window system the sampler can watch: the questions of one tick (IWindowSystem) and what the
// program must know besides, whether the desktop is still there. Every backend, X11 or one of the
// Wayland desktops, answers the same way: the focused top-level window, its caption, and its
// program through a process id, or through a name when the desktop gives no process.
#pragma once

#include <functional>
#include <string>

#include "platform/WindowSystem.h"

namespace vesmar {

class IDesktopBackend : public IWindowSystem {
  public:
    // The short name that diagnostics print: "x11", "sway", "wlroots", ...
    virtual std::string Name() const = 0;

    // True once the connection to the desktop has gone for good (compositor, KWin or the Shell
    // ended): the program saves and ends, as when the X display is lost.
    virtual bool connectionLost() const = 0;
};

// Something the user can do once so that a backend sees the windows (install and enable a
// desktop extension), offered in a yes/no box.
struct SetupOffer {
    std::string question;
    // Does it; returns the text to show the user afterwards (what was done, what is left).
    std::function<std::string()> perform;
};

// The stand-in when no backend can see the focused window: there is never a foreground window,
// so nothing is credited rather than something wrong.
class CBlindDesktop : public IDesktopBackend {
  public:
    std::string Name() const override { return "none"; }
    bool connectionLost() const override { return false; }
    WindowId ForegroundWindow() override { return 0; }
    WindowId Owner(WindowId) override { return 0; }
    std::optional<ProcessId> WindowProcess(WindowId) override { return std::nullopt; }
    std::u16string Caption(WindowId) override { return {}; }
};

}  // namespace vesmar
