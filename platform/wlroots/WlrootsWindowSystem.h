// The desktop seen through a wlroots compositor's zwlr_foreign_toplevel_manager_v1 (version 3,
// or what the compositor offers up to it): the compositor streams every toplevel's title,
// app_id, state and parent. A reader thread takes the events as they arrive, so the compositor
// never finds the connection full (it would drop a client that stops reading, for instance while
// a message box holds the ticks), and a tick only reads the table it keeps: no request, no wait.
// The protocol names no process; the app_id is mapped to a program by CAppIdProgramMap.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    // $WAYLAND_DISPLAY), learns the current windows and starts the reader. When that fails,
    // whyNot says why and the object behaves like one whose compositor went away.
    WlrootsWindowSystem(const std::string& displayName, CAppIdProgramMap programs,
                        std::string& whyNot);
    ~WlrootsWindowSystem() override;
    WlrootsWindowSystem(const WlrootsWindowSystem&) = delete;
    WlrootsWindowSystem& operator=(const WlrootsWindowSystem&) = delete;

    std::string Name() const override { return "wlroots"; }
    bool connectionLost() const override { return m_lost; }

    // The activated toplevel; 0 when none is or the compositor has gone.
    WindowId ForegroundWindow() override;
    // The toplevel's parent as the compositor gives it (a dialog's main window); 0 when none.
    WindowId Owner(WindowId window) override;
    // The process found for the toplevel's app_id, if any.
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
    // The program named by a desktop entry for the app_id, or the app_id itself.
    std::u16string ProgramName(WindowId window) override;

    // The windows followed now; at most 4,096.
    std::size_t windowCount() const;
    // Bytes written to the compositor since the reader started, for measurements: only the
    // release of handles whose windows closed.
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

    // Sends what is queued and waits until the compositor has answered it, at most timeoutMs;
    // only while connecting, before the reader starts.
    bool RoundTrip(int timeoutMs);
    // The reader thread: waits for events and handles them until stopped or the connection ends.
    void Read();
    void Flush();
    WindowId IdOf(zwlr_foreign_toplevel_handle_v1* handle) const;
    void Release(WindowId window);
    std::string AppIdOf(WindowId window) const;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::uint32_t m_managerName = 0;
    std::uint32_t m_managerVersion = 0;

    // Guards what the events change: the handles and the table. The reader holds it while it
    // handles events; a tick holds it while it reads.
    mutable std::mutex m_mutex;
    std::unordered_map<WindowId, std::unique_ptr<Handle>> m_handles;
    CToplevelTable m_toplevels;

    CAppIdProgramMap m_programs;  // the tick's thread only
    std::atomic<bool> m_lost = false;
    std::atomic<std::uint64_t> m_bytesSent = 0;
    int m_wake = -1;  // an eventfd that tells the reader to stop
    std::thread m_reader;
};

}  // namespace vesmar
