#include "tests/platform/XTestClient.h"

#include <unistd.h>

#include <cstdlib>

namespace vesmar {

XTestClient::XTestClient(const std::string& display) {
    int screen = 0;
    m_connection = xcb_connect(display.c_str(), &screen);
    if (xcb_connection_has_error(m_connection)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (; screen > 0 && it.rem > 0; --screen) xcb_screen_next(&it);
    m_root = it.data->root;
}

XTestClient::~XTestClient() { xcb_disconnect(m_connection); }

bool XTestClient::ok() const { return m_root != 0 && !xcb_connection_has_error(m_connection); }

xcb_atom_t XTestClient::Atom(std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

xcb_window_t XTestClient::CreateWindow(xcb_window_t parent, std::int16_t x, std::int16_t y,
                                       bool mapped) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent ? parent : m_root, x, y,
                      100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (mapped) Map(window);
    return window;
}

void XTestClient::Map(xcb_window_t window) { xcb_map_window(m_connection, window); }

void XTestClient::SetProperty(xcb_window_t window, std::string_view property, std::string_view type,
                              std::uint8_t format, const void* data, std::uint32_t count) {
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, Atom(property), Atom(type),
                        format, count, data);
}

void XTestClient::SetText(xcb_window_t window, std::string_view property, std::string_view type,
                          std::string_view bytes) {
    SetProperty(window, property, type, 8, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void XTestClient::SetWord(xcb_window_t window, std::string_view property, std::string_view type,
                          std::uint32_t value) {
    SetProperty(window, property, type, 32, &value, 1);
}

void XTestClient::MarkAsOwnWindow(xcb_window_t window) {
    SetText(window, "WM_CLIENT_MACHINE", "STRING", LocalHostName());
    SetWord(window, "_NET_WM_PID", "CARDINAL", static_cast<std::uint32_t>(::getpid()));
}

void XTestClient::SetActive(xcb_window_t window) {
    SetWord(m_root, "_NET_ACTIVE_WINDOW", "WINDOW", window);
}

void XTestClient::Sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

std::string LocalHostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace vesmar
