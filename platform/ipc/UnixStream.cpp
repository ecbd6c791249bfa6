#include "platform/ipc/UnixStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vesmar {
namespace {

long long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for events on fd; false on timeout or error (errno says which).
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

}  // namespace

CDeadline::CDeadline(int timeoutMs) : m_endMs(MonotonicMs() + timeoutMs) {}

int CDeadline::Remaining() const {
    const long long left = m_endMs - MonotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

Result<std::unique_ptr<CUnixStream>, ConnectError> CUnixStream::Connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return ConnectError{"socket path \"" + path + "\" is empty or too long"};
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return ConnectError{std::string("cannot create a socket: ") + std::strerror(errno)};
    }
    // A local connect completes or fails at once; EAGAIN means a full backlog, worth a few
    // short retries.
    int result = -1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        if (result == 0 || (errno != EAGAIN && errno != EINTR)) break;
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (result != 0) {
        ConnectError error{"cannot connect to \"" + path + "\": " + std::strerror(errno),
                           errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR};
        close(fd);
        return error;
    }
    return std::unique_ptr<CUnixStream>(new CUnixStream(fd));
}

CUnixStream::~CUnixStream() { close(m_fd); }

Status CUnixStream::SendAll(std::string_view bytes, int timeoutMs) {
    const CDeadline deadline(timeoutMs);
    while (!bytes.empty()) {
        const ssize_t sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(m_fd, POLLOUT, deadline.Remaining())) {
            continue;
        }
        return Error{std::string("cannot send: ") + std::strerror(errno)};
    }
    return {};
}

void CUnixStream::Consume(std::size_t count) {
    m_consumed += count;
    if (m_consumed * 2 > m_buffer.size()) {
        m_buffer.erase(0, m_consumed);
        m_consumed = 0;
    }
}

CUnixStream::Received CUnixStream::Receive(int timeoutMs) {
    char chunk[kChunk];
    for (;;) {
        const ssize_t got = recv(m_fd, chunk, sizeof(chunk), 0);
        if (got > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(got));
            return Received::kData;
        }
        if (got == 0) return Received::kClosed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_error = std::string("cannot receive: ") + std::strerror(errno);
            return Received::kFailed;
        }
        if (timeoutMs <= 0 || !WaitFor(m_fd, POLLIN, timeoutMs)) return Received::kNothing;
        timeoutMs = 0;  // poll said readable; the next recv returns data, the end, or an error
    }
}

Status ReceiveUntilClosed(CUnixStream& stream, std::size_t maxBytes, int timeoutMs) {
    const CDeadline deadline(timeoutMs);
    for (;;) {
        if (stream.pending().size() > maxBytes) {
            return Error{"the reply is larger than " + std::to_string(maxBytes) + " bytes"};
        }
        switch (stream.Receive(deadline.Remaining())) {
            case CUnixStream::Received::kData:
                continue;
            case CUnixStream::Received::kClosed:
                return {};
            case CUnixStream::Received::kNothing:
                return Error{"no whole reply within " + std::to_string(timeoutMs) + " ms"};
            case CUnixStream::Received::kFailed:
                return Error{stream.error()};
        }
    }
}

}  // namespace vesmar
