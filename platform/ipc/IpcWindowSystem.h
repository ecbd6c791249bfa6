// What the backends over a compositor's own IPC (sway, Hyprland, niri) have in common: a window
// as the IPC describes it, the answers of a tick from the focused window each keeps up to date
// between ticks, and one rule for a connection that breaks: connect again at the next poll, or
// give up for good once nothing listens on the socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DesktopBackend.h"
#include "platform/Logger.h"
#include "platform/Result.h"

namespace vesmar {

// A toplevel window (native or XWayland) as the sampler sees it.
struct IpcWindow {
    WindowId id = 0;
    std::optional<ProcessId> pid;
    std::u16string caption;  // cut to kMaxCaptionUnits
};

// Poll takes in what has arrived from the compositor; the queries answer from the focused window
// so kept: its pid (XWayland windows too) and caption, and nothing about any other window. These
// compositors give a toplevel no owner: dialogs are windows of their own.
class CIpcWindowSystem : public IDesktopBackend {
  public:
    void Poll() final;
    WindowId ForegroundWindow() final;
    WindowId Owner(WindowId) final { return 0; }
    std::optional<ProcessId> WindowProcess(WindowId window) final;
    std::u16string Caption(WindowId window) final;
    bool connectionLost() const final { return m_lost; }

    // Requests sent since the start, for measurements.
    std::uint64_t requests() const { return m_requests; }

  protected:
    // desktop: the compositor's name as the log says it ("sway", "Hyprland"); log hears that it
    // has ended.
    CIpcWindowSystem(std::string desktop, ILogger& log)
        : m_desktop(std::move(desktop)), m_log(log) {}

    // Takes in what has arrived, without waiting; no longer called once the connection is lost.
    virtual void TakeInEvents() = 0;
    // The focused window; null when none is known.
    virtual const IpcWindow* Focused() const = 0;
    // Drops the focused window, so nothing is credited until the compositor says it again.
    virtual void ForgetFocus() = 0;

    // The one rule after a connection or a request failed (whyNot): nothing is credited until
    // the compositor answers again. When nothing listens on its socket any more (nobodyListens)
    // it has ended, and the connection is lost for good; otherwise it is busy or answered
    // badly, and the next poll tries again.
    void Failed(const std::string& whyNot, bool nobodyListens);
    void CountRequest() { ++m_requests; }

  private:
    // The focused window when it is window; null otherwise.
    const IpcWindow* FocusedAs(WindowId window) const;

    std::string m_desktop;
    ILogger& m_log;
    bool m_lost = false;
    std::uint64_t m_requests = 0;
};

}  // namespace vesmar
