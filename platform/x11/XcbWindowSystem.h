// The desktop seen through X11 over a connection of its own: the active window (or the focus),
// the WM_TRANSIENT_FOR chain, the client's process id and the caption. Each question costs one
// round trip (an owner one more, to see that it exists); a lost server turns every answer into
// "none" instead of an error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/DesktopBackend.h"

namespace vesmar {

class XcbConnection;

class XcbWindowSystem : public IDesktopBackend {
  public:
    // Connects to displayName, or to $DISPLAY when it is empty. A connection that cannot be made
    // behaves like one that was lost.
    explicit XcbWindowSystem(const std::string& displayName = {});
    ~XcbWindowSystem() override;
    XcbWindowSystem(const XcbWindowSystem&) = delete;
    XcbWindowSystem& operator=(const XcbWindowSystem&) = delete;

    // _NET_ACTIVE_WINDOW of the root; without it, the top-level client that has the input focus.
    WindowId ForegroundWindow() override;
    // WM_TRANSIENT_FOR; 0 when absent or naming the root.
    WindowId Owner(WindowId window) override;
    // _NET_WM_PID, else the X-Resource extension's pid of the client; nothing when
    // WM_CLIENT_MACHINE names another host or the window is gone.
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    // _NET_WM_NAME, else WM_NAME (Latin-1 STRING, UTF8_STRING or COMPOUND_TEXT), up to its first
    // zero byte, cut to kMaxCaptionUnits.
    std::u16string Caption(WindowId window) override;

    // True when the server could not be reached or has gone away; it never comes back, and the
    // program can no longer see what the user does.
    bool connectionLost() const override;
    std::string Name() const override { return "x11"; }

    // How often the calls above have waited on the server, for measurements.
    std::uint64_t roundTrips() const;

  private:
    // The top-level client that window (the input focus) belongs to; 0 when it is gone.
    WindowId ClientAbove(std::uint32_t window);
    // WM_TRANSIENT_FOR of window (0 when none or the root); gone is set when the window is gone.
    WindowId TransientFor(std::uint32_t window, bool& gone);

    std::unique_ptr<XcbConnection> m_connection;
    // The owner of the window Owner() last returned, learnt on the way; used by the next call.
    std::optional<std::pair<WindowId, WindowId>> m_nextOwner;
};

}  // namespace vesmar
