// The desktop seen through a wlroots compositor's zwlr_foreign_toplevel_manager_v1 (version 3,
// or what the compositor offers up to it): the compositor streams every toplevel's title,
// app_id, state and parent, and a tick reads what has arrived without waiting and without asking
// the compositor anything. The protocol names no process; the app_id is mapped to a program by
// CAppIdProgramMap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/DesktopBackend.h"
#include "platform/wlroots/AppIdProgramMap.h"
#include "platform/wlroots/ToplevelTable.h"

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace vesmar {

class WlrootsWindowSystem : public IDesktopBackend {
  public:
    // Connects to displayName (a name in $XDG_RUNTIME_DIR or an absolute path; empty means
    // $WAYLAND_DISPLAY) and learns the current windows. When that fails, whyNot says why and the
    // object behaves like one whose compositor went away.
    WlrootsWindowSystem(const std::string& displayName, CAppIdProgramMap programs,
                        std::string& whyNot);
    ~WlrootsWindowSystem() override;
    WlrootsWindowSystem(const WlrootsWindowSystem&) = delete;
    WlrootsWindowSystem& operator=(const WlrootsWindowSystem&) = delete;

    std::string Name() const override { return "wlroots"; }
    bool connectionLost() const override { return m_lost; }

    // The activated toplevel after reading what the compositor has sent so far; 0 when none.
    WindowId ForegroundWindow() override;
    // The toplevel's parent as the compositor gives it (a dialog's main window); 0 when none.
    WindowId Owner(WindowId window) override;
    // The process found for the toplevel's app_id, if any.
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
    // The program named by a desktop entry for the app_id, or the app_id itself.
    std::u16string ProgramName(WindowId window) override;

    // Bytes written to the compositor since the start, for measurements: a tick writes none
    // unless a window closed since the last one (its handle is then released).
    std::uint64_t bytesSent() const { return m_bytesSent; }

  private:
    struct Listeners;
    friend struct Listeners;
    // What a toplevel handle carries as its user data.
    struct Handle {
        WlrootsWindowSystem* owner;
        WindowId id;
        zwlr_foreign_toplevel_handle_v1* proxy;
    };

    // Reads and handles every event that has arrived, without blocking.
    void Drain();
    // Sends what is queued and waits until the compositor has answered it, at most timeoutMs;
    // only while connecting.
    bool RoundTrip(int timeoutMs);
    void Flush();
    void MarkLost();
    WindowId IdOf(zwlr_foreign_toplevel_handle_v1* handle) const;
    void Release(WindowId window);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::uint32_t m_managerName = 0;
    std::uint32_t m_managerVersion = 0;
    std::unordered_map<WindowId, std::unique_ptr<Handle>> m_handles;
    CToplevelTable m_toplevels;
    CAppIdProgramMap m_programs;
    bool m_lost = false;
    std::uint64_t m_bytesSent = 0;
};

}  // namespace vesmar
