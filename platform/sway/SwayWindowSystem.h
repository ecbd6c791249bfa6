// The desktop seen through sway's IPC: one connection subscribed to window and workspace events
// keeps the focused view (id, pid, caption) up to date, so a tick only takes in what has arrived
// and asks sway nothing. The tree is read once at start, and again only after the event stream
// could no longer be followed (garbage, an overlong message); sway gone is a lost connection.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ipc/IpcWindowSystem.h"
#include "platform/sway/SwayMessages.h"

namespace vesmar {

class CUnixStream;
class CSwayMessageReader;

class CSwayWindowSystem : public CIpcWindowSystem {
  public:
    // Longest message accepted; a tree of many windows with long titles stays far below it.
    static constexpr std::size_t kMaxMessage = 16 * 1024 * 1024;
    // Longest wait for a reply while connecting.
    static constexpr int kReplyTimeoutMs = 2000;

    // Subscribes and reads the tree on the socket at path, or says why sway cannot be reached or
    // does not answer as sway. log hears when sway has ended.
    static Result<std::unique_ptr<CSwayWindowSystem>> Open(const std::string& path, ILogger& log);
    ~CSwayWindowSystem() override;
    CSwayWindowSystem(const CSwayWindowSystem&) = delete;
    CSwayWindowSystem& operator=(const CSwayWindowSystem&) = delete;

    std::string Name() const override { return "sway"; }

  private:
    CSwayWindowSystem(std::string path, ILogger& log);

    // New event connection, then the tree: the state the events go on from.
    Status Connect();
    void TakeInEvents() override;
    const IpcWindow* Focused() const override { return m_focused ? &*m_focused : nullptr; }
    void ForgetFocus() override { m_focused.reset(); }

    std::string m_path;
    std::unique_ptr<CUnixStream> m_events;
    std::unique_ptr<CSwayMessageReader> m_reader;
    std::optional<IpcWindow> m_focused;
    // The last connection failed because nothing listens on the socket any more.
    bool m_nobodyListens = false;
};

}  // namespace vesmar
