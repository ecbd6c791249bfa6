// One connection to the X server with what the window system needs from it: the root window,
// the atoms it asks about, whether the X-Resource extension answers, and a count of the waits
// on the server. Owns the connection and closes it on destruction.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vesmar {

// xcb hands out replies and errors allocated with malloc.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

struct XcbAtoms {
    xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
};

class XcbConnection {
  public:
    // displayName empty: $DISPLAY. Failure leaves the connection lost().
    explicit XcbConnection(const std::string& displayName);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // Once true, stays true: xcb refuses every further request of a broken connection.
    bool lost() const;

    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    const XcbAtoms& atoms() const { return m_atoms; }
    bool hasClientIds() const { return m_bClientIds; }

    // GetProperty of any type, at most longs 32-bit units; the reply tells type and format.
    xcb_get_property_cookie_t RequestProperty(xcb_window_t window, xcb_atom_t property,
                                              std::uint32_t longs);
    // Null when the request failed (the window is gone, the connection is lost).
    XcbReply<xcb_get_property_reply_t> AwaitProperty(xcb_get_property_cookie_t cookie);

    // Called once per batch of requests before waiting on its first reply.
    void CountRoundTrip() { ++m_nRoundTrips; }
    std::uint64_t roundTrips() const { return m_nRoundTrips; }

    // The server sends some events (keyboard mapping changes) to every client; nobody here
    // reads them, so they are freed before they pile up.
    void DropEvents();

  private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    XcbAtoms m_atoms;
    bool m_bClientIds = false;
    std::uint64_t m_nRoundTrips = 0;
};

// The first 32-bit value of a property of the given type, or nothing when the property is
// absent, of another type or format, or empty.
std::optional<std::uint32_t> PropertyWord(const xcb_get_property_reply_t* reply, xcb_atom_t type);

// The bytes of a format-8 property up to its first zero byte, or nothing when the property is
// absent or not of format 8.
std::optional<std::string_view> PropertyText(const xcb_get_property_reply_t* reply);

}  // namespace vesmar
