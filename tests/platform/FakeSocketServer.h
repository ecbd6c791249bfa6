// A stand-in for a compositor's IPC socket in tests: it listens on a Unix socket path, runs a
// script for each connection on a thread of its own, and sends what the test queues without
// ever blocking the test (a 16 MiB reply is written while the client reads it).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DesktopBackend.h"
#include "platform/Logger.h"

namespace vesmar {

class CFakePeer {
  public:
    explicit CFakePeer(int fd);
    ~CFakePeer();
    CFakePeer(const CFakePeer&) = delete;
    CFakePeer& operator=(const CFakePeer&) = delete;

    // What the client sent: exactly count bytes, or one line without its newline; false when
    // the client closed or nothing came within timeoutMs.
    bool Read(std::size_t count, std::string& out, int timeoutMs = 5000);
    bool ReadLine(std::string& out, int timeoutMs = 5000);

    // Queued and sent in order by the peer's own thread.
    void Send(std::string bytes);
    // Lets the socket hold bytes the client has not read yet, past the system's usual limit
    // (root only); false when refused.
    bool HoldUnread(int bytes);
    // Waits until everything queued so far is in the client's socket.
    void WaitUntilSent();
    // Ends the connection once everything queued is sent.
    void CloseAfterSending();
    // Ends it now (the compositor crashed).
    void Drop();

  private:
    void WriteQueued();

    int m_fd;
    std::string m_received;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    bool m_closing = false;
    bool m_sending = false;
    std::thread m_writer;
};

class CFakeSocketServer {
  public:
    // script runs for each accepted connection, on a thread of its own; the peer lives until
    // the server is destroyed.
    CFakeSocketServer(std::string path, std::function<void(CFakePeer&)> script);
    ~CFakeSocketServer();
    CFakeSocketServer(const CFakeSocketServer&) = delete;
    CFakeSocketServer& operator=(const CFakeSocketServer&) = delete;

    const std::string& path() const { return m_path; }
    // Connections accepted so far.
    int connections();
    // The compositor goes away: no more connections, every open one dropped.
    void GoAway();

  private:
    void AcceptLoop();

    std::string m_path;
    std::function<void(CFakePeer&)> m_script;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CFakePeer>> m_peers;
    std::vector<std::thread> m_scripts;
    std::thread m_acceptor;
};

// The connection a fake compositor streams its events on: its script sets it when the client
// asks for events, a later one replacing the earlier, and the test sends on it.
class CFakeEventPeer {
  public:
    void Set(CFakePeer& peer);
    // The latest such connection, waiting up to five seconds for the first; null if none came.
    CFakePeer* Get();
    // Sends bytes on it; nothing when no connection came.
    void Send(std::string bytes);

  private:
    std::mutex m_mutex;
    std::condition_variable m_set;
    CFakePeer* m_peer = nullptr;
};

// Ticks windows (see Tick) every 10 ms until done, given the foreground window, says so, for up
// to five seconds: what a fake compositor sends reaches the backend in its own time.
bool TickUntil(IDesktopBackend& windows, const std::function<bool(WindowId foreground)>& done);

// One tick as the sampler makes it: the poll, then the foreground window.
inline WindowId Tick(IDesktopBackend& windows) {
    windows.Poll();
    return windows.ForegroundWindow();
}

// The logger a backend is opened with in the tests: keeps every line it is told.
class CRecordingLog : public ILogger {
  public:
    void Log(LogLevel level, std::string_view text) override {
        lines.emplace_back(level, std::string(text));
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
};

}  // namespace vesmar
