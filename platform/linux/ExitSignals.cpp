#include "platform/linux/ExitSignals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vesmar {
namespace {

int g_writeFd = -1;
int g_readFd = -1;

// Async-signal-safe: one write(2) of one byte, errno left as the interrupted code had it.
void OnExitSignal(int signo) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a pending exit request; losing this byte changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

std::optional<int> CExitSignals::Install() {
    if (g_readFd >= 0) return g_readFd;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return std::nullopt;
    g_readFd = fds[0];
    g_writeFd = fds[1];

    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signo, &action, nullptr) != 0) return std::nullopt;
    }
    return g_readFd;
}

std::optional<int> CExitSignals::TakePending(int readFd) {
    unsigned char byte = 0;
    if (::read(readFd, &byte, 1) != 1) return std::nullopt;
    return static_cast<int>(byte);
}

}  // namespace vesmar
