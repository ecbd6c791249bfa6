// Presence on X11 from the MIT-SCREEN-SAVER extension: the server's own count of milliseconds
// since the last input (XTEST input counts, as a real keyboard does), and its screen saver
// running, taken for a locked screen. One round trip per reading; nothing about idle
// inhibitors or suspends, which the desktop's session bus tells.
#pragma once

#include <string>

#include "platform/Presence.h"
#include "platform/x11/XcbConnection.h"

namespace vesmar {

class XcbPresence : public IPresence {
  public:
    // displayName empty: $DISPLAY. Opens a connection of its own.
    explicit XcbPresence(const std::string& displayName);

    // False when the server could not be reached or has no MIT-SCREEN-SAVER; every reading then
    // says the idle time is unknown and the screen unlocked.
    bool available() const { return m_bAvailable && !m_connection.lost(); }

    PresenceReading Read() override;

  private:
    XcbConnection m_connection;
    bool m_bAvailable = false;
};

}  // namespace vesmar
