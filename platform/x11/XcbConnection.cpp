#include "platform/x11/XcbConnection.h"

#include <xcb/res.h>
#include <xcb/xcb_ewmh.h>

#include <cstring>

namespace vesmar {
namespace {

xcb_intern_atom_cookie_t RequestAtom(xcb_connection_t* c, std::string_view name) {
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t AwaitAtom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

XcbConnection::XcbConnection(const std::string& displayName) {
    int screenNumber = 0;
    m_connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) return;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) m_root = screens.data->root;

    // Everything the connection needs goes out in one batch: the EWMH atoms, the two atoms
    // EWMH does not name, and the question whether X-Resource is there.
    xcb_ewmh_connection_t ewmh{};
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(m_connection, &ewmh);
    const xcb_intern_atom_cookie_t compoundText = RequestAtom(m_connection, "COMPOUND_TEXT");
    const xcb_intern_atom_cookie_t wmState = RequestAtom(m_connection, "WM_STATE");
    xcb_prefetch_extension_data(m_connection, &xcb_res_id);

    if (xcb_ewmh_init_atoms_replies(&ewmh, ewmhCookies, nullptr)) {
        m_atoms.netActiveWindow = ewmh._NET_ACTIVE_WINDOW;
        m_atoms.netWmPid = ewmh._NET_WM_PID;
        m_atoms.netWmName = ewmh._NET_WM_NAME;
        m_atoms.utf8String = ewmh.UTF8_STRING;
        xcb_ewmh_connection_wipe(&ewmh);
    }
    m_atoms.compoundText = AwaitAtom(m_connection, compoundText);
    m_atoms.wmState = AwaitAtom(m_connection, wmState);

    // The client pid query came with version 1.2 of the extension.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(m_connection, &xcb_res_id);
    if (res && res->present) {
        XcbReply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(
            m_connection, xcb_res_query_version(m_connection, 1, 2), nullptr));
        m_bClientIds = version && (version->server_major > 1 ||
                                   (version->server_major == 1 && version->server_minor >= 2));
    }
    DropEvents();
}

XcbConnection::~XcbConnection() { xcb_disconnect(m_connection); }

bool XcbConnection::lost() const {
    return m_root == XCB_WINDOW_NONE || xcb_connection_has_error(m_connection) != 0;
}

xcb_get_property_cookie_t XcbConnection::RequestProperty(xcb_window_t window, xcb_atom_t property,
                                                         std::uint32_t longs) {
    return xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

XcbReply<xcb_get_property_reply_t> XcbConnection::AwaitProperty(xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, &error));
    std::free(error);
    return reply;
}

void XcbConnection::DropEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) std::free(event);
}

std::optional<std::uint32_t> PropertyWord(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
    if (!reply || reply->type != type || reply->format != 32 ||
        xcb_get_property_value_length(reply) < 4) {
        return std::nullopt;
    }
    std::uint32_t word = 0;
    std::memcpy(&word, xcb_get_property_value(reply), sizeof word);
    return word;
}

std::optional<std::string_view> PropertyText(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return std::nullopt;
    std::string_view bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace vesmar
