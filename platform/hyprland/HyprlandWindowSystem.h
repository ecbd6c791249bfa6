// The desktop seen through Hyprland's IPC. The event socket says when the focus or the focused
// window's title may have changed; only then, at the next tick, one "j/activewindow" request on
// the request socket reads the window's address, pid and title. A tick without such an event
// takes in what has arrived and asks nothing. Hyprland gone is a lost connection.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/hyprland/HyprlandMessages.h"
#include "platform/ipc/IpcWindowSystem.h"
#include "platform/ipc/UnixStream.h"

namespace vesmar {

class CLineReader;

class CHyprlandWindowSystem : public CIpcWindowSystem {
  public:
    static constexpr std::size_t kMaxReply = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxEventLine = 4 * 1024 * 1024;
    static constexpr int kReplyTimeoutMs = 1000;

    // Hyprland's sockets in folder (".socket.sock" and ".socket2.sock"), or why they do not
    // answer as Hyprland. log hears when Hyprland has ended.
    static Result<std::unique_ptr<CHyprlandWindowSystem>> Open(const std::string& folder,
                                                               ILogger& log);
    ~CHyprlandWindowSystem() override;
    CHyprlandWindowSystem(const CHyprlandWindowSystem&) = delete;
    CHyprlandWindowSystem& operator=(const CHyprlandWindowSystem&) = delete;

    std::string Name() const override { return "hyprland"; }

  private:
    CHyprlandWindowSystem(std::string folder, ILogger& log);

    // The error's nobodyListens is set when the event socket has no Hyprland behind it any more.
    Result<void, ConnectError> ConnectEvents();
    // Reads the active window; an error when the reply is not usable, whose nobodyListens is set
    // when nothing listens on the request socket any more.
    Result<void, ConnectError> AskActiveWindow();
    void TakeInEvents() override;
    const IpcWindow* Focused() const override { return m_focused ? &*m_focused : nullptr; }
    void ForgetFocus() override { m_focused.reset(); }

    std::string m_folder;
    std::unique_ptr<CUnixStream> m_events;
    std::unique_ptr<CLineReader> m_lines;
    std::optional<IpcWindow> m_focused;
    // An event said the focus or its title may have changed since the last request.
    bool m_stale = true;
};

}  // namespace vesmar
