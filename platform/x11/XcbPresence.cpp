#include "platform/x11/XcbPresence.h"

#include <xcb/screensaver.h>

namespace vesmar {

XcbPresence::XcbPresence(const std::string& displayName) : m_connection(displayName) {
    if (m_connection.lost() || m_connection.root() == XCB_WINDOW_NONE) return;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection.get(), &xcb_screensaver_id);
    m_bAvailable = extension != nullptr && extension->present;
}

PresenceReading XcbPresence::Read() {
    PresenceReading reading;
    if (!available()) return reading;
    xcb_connection_t* c = m_connection.get();
    m_connection.CountRoundTrip();
    XcbReply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        c, xcb_screensaver_query_info(c, m_connection.root()), nullptr));
    m_connection.DropEvents();
    if (!info) return reading;
    reading.msSinceInput = info->ms_since_user_input;
    // Cycle is the saver running with its pattern changing now and then: still running.
    reading.locked =
        info->state == XCB_SCREENSAVER_STATE_ON || info->state == XCB_SCREENSAVER_STATE_CYCLE;
    return reading;
}

}  // namespace vesmar
