// The system services the main window works with. The program passes the Linux ones, tests
// pass fakes. Every service must outlive the window.
#pragma once

#include <functional>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageSink.h"
#include "platform/UserFolders.h"
#include "platform/WindowSystem.h"

namespace vesmar {

struct CVesmarServices {
    const IClock& clock;
    IWindowSystem& windows;
    IProcessInfo& processes;
    const IUserFolders& folders;
    IFileSystem& files;
    IMessageSink& messages;
    // True once the connection to the display is gone; then the window saves and the program
    // quits at the next tick. Empty: never.
    std::function<bool()> displayLost;
};

}  // namespace vesmar
