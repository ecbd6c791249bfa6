// Requests from the console to end the program (Ctrl+C, Ctrl+Break, the console window closed,
// the user logging off or the system shutting down) handed to the program's own loop, so it saves
// and quits between ticks. A program without a console hears the session's end through its
// window instead (WM_QUERYENDSESSION, WM_ENDSESSION).
#pragma once

#include <optional>

#include "platform/SystemServices.h"

namespace vesmar {

class ConsoleExitSignals : public IExitSignals {
  public:
    // Installs the console handler once per process and returns the handle of an event, as the
    // number a 64-bit Windows keeps every handle within: signalled while a request waits, for
    // MsgWaitForMultipleObjects. For a close, log-off or shutdown the handler then waits a few
    // seconds, which Windows allows, for the program to save and end.
    std::optional<int> Install() override;
    // The CTRL_*_EVENT code of one waiting request, or nothing.
    std::optional<int> TakePending() override;

    // Hands a request to the handler as the system would (for tests).
    static bool Raise(unsigned long controlEvent);
};

}  // namespace vesmar
