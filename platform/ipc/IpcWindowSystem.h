// What the backends over a compositor's own IPC (sway, Hyprland, niri) have in common: a window
// as the IPC describes it, and the answers of a tick from the focused window each keeps up to
// date between ticks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DesktopBackend.h"

namespace vesmar {

// A toplevel window (native or XWayland) as the sampler sees it.
struct IpcWindow {
    WindowId id = 0;
    std::optional<ProcessId> pid;
    std::u16string caption;  // cut to kMaxCaptionUnits
};

// A tick takes in what has arrived from the compositor, then answers from the focused window so
// kept: its pid (XWayland windows too) and caption, and nothing about any other window. These
// compositors give a toplevel no owner: dialogs are windows of their own.
class CIpcWindowSystem : public IDesktopBackend {
  public:
    WindowId ForegroundWindow() final;
    WindowId Owner(WindowId) final { return 0; }
    std::optional<ProcessId> WindowProcess(WindowId window) final;
    std::u16string Caption(WindowId window) final;
    bool connectionLost() const final { return m_lost; }

    // Requests sent since the start, for measurements.
    std::uint64_t requests() const { return m_requests; }

  protected:
    // Takes in what has arrived, without waiting; no longer called once the connection is lost.
    virtual void TakeInEvents() = 0;
    // The focused window; null when none is known.
    virtual const IpcWindow* Focused() const = 0;

    // The compositor has ended: the connection is lost for good.
    void MarkLost() { m_lost = true; }
    void CountRequest() { ++m_requests; }

  private:
    // The focused window when it is window; null otherwise.
    const IpcWindow* FocusedAs(WindowId window) const;

    bool m_lost = false;
    std::uint64_t m_requests = 0;
};

}  // namespace vesmar
