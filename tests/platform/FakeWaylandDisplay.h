// A Wayland display of a test's own, in a runtime folder of its own, served on a thread of its
// own: the fake compositors of the Wayland tests add their globals to it, then start it, and hand
// it work through Run.
#pragma once

#include <wayland-server.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

namespace vesmar {

class CFakeWaylandDisplay {
  public:
    CFakeWaylandDisplay() {
        // The socket goes into the runtime folder, which the client under test reads too.
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_display = wl_display_create();
        m_socket = wl_display_add_socket_auto(m_display);
    }
    ~CFakeWaylandDisplay() {
        Stop();
        wl_display_destroy(m_display);
    }
    CFakeWaylandDisplay(const CFakeWaylandDisplay&) = delete;
    CFakeWaylandDisplay& operator=(const CFakeWaylandDisplay&) = delete;

    wl_display* display() const { return m_display; }
    std::string socket() const { return m_socket != nullptr ? m_socket : ""; }

    // Starts serving, once the globals are there.
    void Start() {
        m_thread = std::thread([this] { Loop(); });
    }
    // Ends serving and lets the clients go; the compositor calls it while what their resources'
    // handlers touch still exists.
    void Stop() {
        if (!m_thread.joinable()) return;
        m_stop = true;
        m_thread.join();
        wl_display_destroy_clients(m_display);
    }

    // Runs fn on the display's thread, sends what it queued, and returns once that is done.
    void Run(const std::function<void()>& fn) {
        std::promise<void> done;
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back([&] {
                fn();
                wl_display_flush_clients(m_display);
                done.set_value();
            });
        }
        done.get_future().wait();
    }

  private:
    void Loop() {
        wl_event_loop* loop = wl_display_get_event_loop(m_display);
        while (!m_stop) {
            wl_event_loop_dispatch(loop, 5);
            std::vector<std::function<void()>> tasks;
            {
                std::lock_guard lock(m_mutex);
                tasks.swap(m_tasks);
            }
            for (auto& task : tasks) task();
            wl_display_flush_clients(m_display);
        }
    }

    testing::TempFolder m_runtime;
    wl_display* m_display = nullptr;
    const char* m_socket = nullptr;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

}  // namespace vesmar
