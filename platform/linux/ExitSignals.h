// Turns SIGTERM, SIGINT and SIGHUP into bytes on a pipe, so the program can save and quit from
// its own event loop instead of dying in the middle of a tick (the self-pipe pattern).
#pragma once

#include <optional>

namespace vesmar {

class CExitSignals {
  public:
    // Installs the handlers once per process and returns the pipe's read end (non-blocking,
    // close-on-exec); each signal that arrives puts its number there as one byte. Nothing when
    // the pipe or a handler cannot be set up. The pipe lives until the process ends.
    static std::optional<int> Install();

    // Takes one pending signal number from the read end, or nothing when none is waiting.
    static std::optional<int> TakePending(int readFd);

    CExitSignals() = delete;
};

}  // namespace vesmar
