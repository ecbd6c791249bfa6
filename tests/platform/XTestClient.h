// A plain X client for tests and benchmarks: creates windows and writes their properties byte
// by byte, including properties no well-behaved client would write. Owns its connection.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vesmar {

class XTestClient {
  public:
    explicit XTestClient(const std::string& display);
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool ok() const;
    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t Atom(std::string_view name);

    // A 100x100 window at (x, y) in parent, the root when 0; mapped unless told otherwise.
    xcb_window_t CreateWindow(xcb_window_t parent = 0, std::int16_t x = 10, std::int16_t y = 10,
                              bool mapped = true);
    void Map(xcb_window_t window);

    // Replaces the property with count items of format bits each, taken from data.
    void SetProperty(xcb_window_t window, std::string_view property, std::string_view type,
                     std::uint8_t format, const void* data, std::uint32_t count);
    void SetText(xcb_window_t window, std::string_view property, std::string_view type,
                 std::string_view bytes);
    void SetWord(xcb_window_t window, std::string_view property, std::string_view type,
                 std::uint32_t value);

    // WM_CLIENT_MACHINE of this host and _NET_WM_PID of this process, as most toolkits set.
    void MarkAsOwnWindow(xcb_window_t window);

    // _NET_ACTIVE_WINDOW of the root, as a window manager keeps it.
    void SetActive(xcb_window_t window);

    // Waits until the server has carried out everything sent so far.
    void Sync();

  private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// The name of this host as gethostname gives it.
std::string LocalHostName();

}  // namespace vesmar
