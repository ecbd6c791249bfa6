// The system services the recorder and the main window work with. The program passes the Linux
// ones, tests pass fakes. Every service must outlive the recorder and the window.
#pragma once

#include <functional>

#include "appcore/RecordingSession.h"
#include "platform/SystemServices.h"

namespace vesmar {

// The recording's services (clock, windows, processes, folders, files, messages), and those of
// the window.
struct CVesmarServices : RecordingServices {
    // True once the connection to the display is gone; then the recorder saves and the program
    // quits at the next tick, and no box is shown any more. Empty: never.
    std::function<bool()> displayLost;
    // The entry that starts the program at login, behind the window menu's "Start at login";
    // null: the item does nothing.
    IAutostart* autostart = nullptr;
};

}  // namespace vesmar
