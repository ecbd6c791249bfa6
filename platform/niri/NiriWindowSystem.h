// The desktop seen through niri's IPC: one connection in event-stream mode keeps every window's
// pid and title and the focus up to date, so a tick only takes in what has arrived and asks
// niri nothing. "FocusedWindow" is asked once at start. A stream that can no longer be followed
// is opened again (its first events give the whole state); niri gone is a lost connection.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ipc/IpcWindowSystem.h"
#include "platform/niri/NiriMessages.h"

namespace vesmar {

class CUnixStream;
class CLineReader;

class CNiriWindowSystem : public CIpcWindowSystem {
  public:
    static constexpr std::size_t kMaxLine = 16 * 1024 * 1024;
    static constexpr int kReplyTimeoutMs = 2000;

    // niri's socket at path, or why it does not answer as niri. log hears when niri has ended.
    static Result<std::unique_ptr<CNiriWindowSystem>> Open(const std::string& path, ILogger& log);
    ~CNiriWindowSystem() override;
    CNiriWindowSystem(const CNiriWindowSystem&) = delete;
    CNiriWindowSystem& operator=(const CNiriWindowSystem&) = delete;

    std::string Name() const override { return "niri"; }

  private:
    CNiriWindowSystem(std::string path, ILogger& log);

    // Sends request on a new connection and reads the one-line reply into reply; the
    // connection, ready for what follows the reply, or why there is none.
    Result<std::unique_ptr<CUnixStream>> Ask(std::string_view request, std::string& reply);
    Status StartEvents();
    void TakeInEvents() override;
    const IpcWindow* Focused() const override { return m_windows.Focused(); }
    void ForgetFocus() override { m_windows.Clear(); }

    std::string m_path;
    std::unique_ptr<CUnixStream> m_events;
    std::unique_ptr<CLineReader> m_lines;
    CNiriWindows m_windows;
    // The last connection could not be made: nothing listens on the socket.
    bool m_unreachable = false;
};

}  // namespace vesmar
