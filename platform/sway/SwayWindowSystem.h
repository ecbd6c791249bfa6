// The desktop seen through sway's IPC: one connection subscribed to window and workspace events
// keeps the focused view (id, pid, caption) up to date, so a tick only takes in what has arrived
// and asks sway nothing. The tree is read once at start, and again only after the event stream
// could no longer be followed (garbage, an overlong message); sway gone is a lost connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/DesktopBackend.h"
#include "platform/sway/SwayMessages.h"

namespace vesmar {

class CUnixStream;
class CSwayMessageReader;

class CSwayWindowSystem : public IDesktopBackend {
  public:
    // Longest message accepted; a tree of many windows with long titles stays far below it.
    static constexpr std::size_t kMaxMessage = 16 * 1024 * 1024;
    // Longest wait for a reply while connecting.
    static constexpr int kReplyTimeoutMs = 2000;

    // Subscribes and reads the tree on the socket at path; null with whyNot set when sway
    // cannot be reached or does not answer as sway.
    static std::unique_ptr<CSwayWindowSystem> Open(const std::string& path, std::string& whyNot);
    ~CSwayWindowSystem() override;
    CSwayWindowSystem(const CSwayWindowSystem&) = delete;
    CSwayWindowSystem& operator=(const CSwayWindowSystem&) = delete;

    // Takes in the events that have arrived, without waiting, and gives the focused view.
    WindowId ForegroundWindow() override;
    // Sway has no owner for a toplevel: dialogs are views of their own.
    WindowId Owner(WindowId) override { return 0; }
    // The pid sway gives for the focused view (XWayland views too).
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;

    bool connectionLost() const override { return m_lost; }
    std::string Name() const override { return "sway"; }

    // Requests sent since the start (the tree and the subscription), for measurements.
    std::uint64_t requests() const { return m_requests; }

  private:
    explicit CSwayWindowSystem(std::string path);

    // New event connection, then the tree: the state the events go on from. false with whyNot
    // set when that fails.
    bool Connect(std::string& whyNot);
    void TakeInEvents();

    std::string m_path;
    std::unique_ptr<CUnixStream> m_events;
    std::unique_ptr<CSwayMessageReader> m_reader;
    std::optional<SwayView> m_focused;
    bool m_lost = false;
    // The last connection failed because nothing listens on the socket any more.
    bool m_nobodyListens = false;
    std::uint64_t m_requests = 0;
};

}  // namespace vesmar
