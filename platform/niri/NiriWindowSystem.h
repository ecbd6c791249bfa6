// The desktop seen through niri's IPC: one connection in event-stream mode keeps every window's
// pid and title and the focus up to date, so a tick only takes in what has arrived and asks
// niri nothing. "FocusedWindow" is asked once at start. A stream that can no longer be followed
// is opened again (its first events give the whole state); niri gone is a lost connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/DesktopBackend.h"
#include "platform/niri/NiriMessages.h"

namespace vesmar {

class CUnixStream;
class CLineReader;

class CNiriWindowSystem : public IDesktopBackend {
  public:
    static constexpr std::size_t kMaxLine = 16 * 1024 * 1024;
    static constexpr int kReplyTimeoutMs = 2000;

    // niri's socket at path; null with whyNot set when it does not answer as niri.
    static std::unique_ptr<CNiriWindowSystem> Open(const std::string& path, std::string& whyNot);
    ~CNiriWindowSystem() override;
    CNiriWindowSystem(const CNiriWindowSystem&) = delete;
    CNiriWindowSystem& operator=(const CNiriWindowSystem&) = delete;

    WindowId ForegroundWindow() override;
    WindowId Owner(WindowId) override { return 0; }
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;

    bool connectionLost() const override { return m_lost; }
    std::string Name() const override { return "niri"; }

    // Requests sent since the start, for measurements.
    std::uint64_t requests() const { return m_requests; }

  private:
    explicit CNiriWindowSystem(std::string path);

    // Sends request on a new connection and reads the one-line reply into reply; the
    // connection, ready for what follows the reply, or null with whyNot set.
    std::unique_ptr<CUnixStream> Ask(std::string_view request, std::string& reply,
                                     std::string& whyNot);
    bool StartEvents(std::string& whyNot);
    void TakeInEvents();

    std::string m_path;
    std::unique_ptr<CUnixStream> m_events;
    std::unique_ptr<CLineReader> m_lines;
    CNiriWindows m_windows;
    bool m_lost = false;
    // The last connection could not be made: nothing listens on the socket.
    bool m_unreachable = false;
    std::uint64_t m_requests = 0;
};

}  // namespace vesmar
