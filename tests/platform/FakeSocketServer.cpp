/*
 * Implements the fake IPC socket. CFakeSocketServer binds a Unix stream socket, and an acceptor
 * thread polls both the listener and a stop pipe. Each accepted connection becomes a CFakePeer
 * with its own thread running the test's script. A peer reads on the caller's thread into its own
 * buffer, while a writer thread drains a mutex-guarded queue, so a script never blocks on a slow
 * reader. Teardown stops the acceptor, drops every peer, joins the scripts and only then destroys
 * the peers; each peer stops and joins its writer before closing its descriptor.
 */
#include "tests/platform/FakeSocketServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace vesmar {

// The writer thread starts at once; m_writer is the last member declared, so the mutex, queue and
// flags it uses already exist.
CFakePeer::CFakePeer(int fd) : m_fd(fd), m_writer([this] { WriteQueued(); }) {}

// Clearing the queue makes the writer exit instead of sending what is left. shutdown frees a send
// blocked on a full buffer, and the join comes before close so the writer never touches a closed
// descriptor.
CFakePeer::~CFakePeer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    shutdown(m_fd, SHUT_RDWR);
    m_writer.join();
    close(m_fd);
}

// Bytes beyond count stay in m_received for the next Read or ReadLine. The timeout applies to each
// poll, not to the whole read, so a client that trickles bytes can take longer than timeoutMs in
// total.
bool CFakePeer::Read(std::size_t count, std::string& out, int timeoutMs) {
    while (m_received.size() < count) {
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0) return false;
        char chunk[65536];
        const ssize_t got = recv(m_fd, chunk, sizeof(chunk), 0);
        if (got <= 0) return false;
        m_received.append(chunk, static_cast<std::size_t>(got));
    }
    out = m_received.substr(0, count);
    m_received.erase(0, count);
    return true;
}

// Shares m_received with Read; bytes after the newline stay buffered.
bool CFakePeer::ReadLine(std::string& out, int timeoutMs) {
    for (;;) {
        const std::size_t end = m_received.find('\n');
        if (end != std::string::npos) {
            out = m_received.substr(0, end);
            m_received.erase(0, end + 1);
            return true;
        }
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0) return false;
        char chunk[65536];
        const ssize_t got = recv(m_fd, chunk, sizeof(chunk), 0);
        if (got <= 0) return false;
        m_received.append(chunk, static_cast<std::size_t>(got));
    }
}

void CFakePeer::Send(std::string bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(bytes));
    }
    m_wake.notify_all();
}

// SO_SNDBUFFORCE ignores the system's buffer limit but needs privilege, hence the false when
// refused.
bool CFakePeer::HoldUnread(int bytes) {
    return setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &bytes, sizeof(bytes)) == 0;
}

void CFakePeer::WaitUntilSent() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_sending is part of the condition because the writer pops an item before sending it; an
    // empty queue alone does not mean the bytes went out.
    m_wake.wait(lock, [this] { return m_queue.empty() && !m_sending; });
}

// Only sets the flag; the writer half-closes once the queue is empty, so the client gets every
// byte and then end of file.
void CFakePeer::CloseAfterSending() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
}

// Both directions end and the client's reads fail, but the descriptor stays open until the
// destructor.
void CFakePeer::Drop() { shutdown(m_fd, SHUT_RDWR); }

void CFakePeer::WriteQueued() {
    for (;;) {
        std::string bytes;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            // An empty queue after the wait means m_closing is set, so the connection is
            // half-closed for writing and the writer ends.
            if (m_queue.empty()) {
                shutdown(m_fd, SHUT_WR);
                return;
            }
            bytes = std::move(m_queue.front());
            m_queue.pop_front();
            m_sending = true;
        }
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a vanished client into an EPIPE error rather than a SIGPIPE that
            // would end the test process.
            const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the client went away
            sent += static_cast<std::size_t>(n);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sending = false;
        }
        m_wake.notify_all();
        // After a short send the writer stops for good, and anything queued later is never sent.
        if (sent < bytes.size()) return;
    }
}

CFakeSocketServer::CFakeSocketServer(std::string path, std::function<void(CFakePeer&)> script)
    : m_path(std::move(path)), m_script(std::move(script)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for its terminating zero, which comes from the zeroed address.
    if (m_path.size() >= sizeof(address.sun_path)) throw std::runtime_error("path too long");
    std::memcpy(address.sun_path, m_path.data(), m_path.size());
    // Removes a socket file left from an earlier run, which would otherwise make bind fail.
    unlink(m_path.c_str());
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 ||
        bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 || pipe(m_stopPipe) != 0) {
        throw std::runtime_error(std::string("fake socket: ") + std::strerror(errno));
    }
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

// GoAway drops the peers first, so scripts blocked in Read return false and can be joined. Peers
// are destroyed only after the scripts, which hold references to them.
CFakeSocketServer::~CFakeSocketServer() {
    GoAway();
    for (std::thread& script : m_scripts) script.join();
    m_peers.clear();
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

int CFakeSocketServer::connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_peers.size());
}

void CFakeSocketServer::GoAway() {
    // Only the first call stops the acceptor, so the destructor can call GoAway after a test
    // already has; dropping peers again is harmless.
    if (m_acceptor.joinable()) {
        const char stop = 's';
        (void)!write(m_stopPipe[1], &stop, 1);
        m_acceptor.join();
        close(m_listener);
        unlink(m_path.c_str());
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& peer : m_peers) peer->Drop();
}

void CFakeSocketServer::AcceptLoop() {
    for (;;) {
        pollfd entries[2] = {{m_listener, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(entries, 2, -1) < 0 && errno == EINTR) continue;
        // A stop request wins over a pending connection.
        if (entries[1].revents != 0) return;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peers.push_back(std::make_unique<CFakePeer>(fd));
        CFakePeer& peer = *m_peers.back();
        // m_peers holds unique_ptrs, so the peer's address stays valid as the vector grows, and
        // the script thread keeps a reference to it.
        m_scripts.emplace_back([this, &peer] { m_script(peer); });
    }
}

void CFakeEventPeer::Set(CFakePeer& peer) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peer = &peer;
    }
    m_set.notify_all();
}

CFakePeer* CFakeEventPeer::Get() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns null after five seconds if no script has set a peer; later Sets replace the peer.
    m_set.wait_for(lock, std::chrono::seconds(5), [this] { return m_peer != nullptr; });
    return m_peer;
}

void CFakeEventPeer::Send(std::string bytes) {
    if (CFakePeer* peer = Get()) peer->Send(std::move(bytes));
}

bool TickUntil(IDesktopBackend& windows, const std::function<bool(WindowId foreground)>& done) {
    // 500 rounds of 10 ms give about five seconds. done is checked after each tick, before any
    // sleep.
    for (int i = 0; i < 500; ++i) {
        if (done(Tick(windows))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace vesmar
