// A client connection to a desktop's Unix stream socket (sway, Hyprland, niri), with a receive
// buffer that never grows past what the caller allows. The desktops' framings (length-prefixed
// messages, lines) sit on top of it, so every backend reads the same bounded way.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace vesmar {

// Most event bytes one tick takes in. Past it the events come faster than they can be followed
// (a window renaming itself without pause): the backend drops the backlog and reads the present
// state afresh, so a flood never holds up the program.
inline constexpr std::size_t kMaxEventBytesPerTick = 4 * 1024 * 1024;

// Why a connection was not made, and whether that is because no socket is there or nothing
// accepts on it (the peer has ended), as against a peer too busy to take the connection.
struct ConnectError {
    std::string message;
    bool nobodyListens = false;
};

class CUnixStream {
  public:
    enum class Received { kData, kNothing, kClosed, kFailed };

    // Connects to the socket at path, or says why that is impossible.
    static Result<std::unique_ptr<CUnixStream>, ConnectError> Connect(const std::string& path);
    ~CUnixStream();
    CUnixStream(const CUnixStream&) = delete;
    CUnixStream& operator=(const CUnixStream&) = delete;

    // Writes every byte, waiting at most timeoutMs in all for the peer to take them.
    Status SendAll(std::string_view bytes, int timeoutMs);

    // Appends what has arrived (one read of at most kChunk bytes) to pending(), waiting up to
    // timeoutMs for something to arrive (0: not at all). kClosed once the peer has closed its
    // end and everything before that was read.
    Received Receive(int timeoutMs);

    // Received bytes not consumed yet; valid until the next Receive or Consume.
    std::string_view pending() const { return std::string_view(m_buffer).substr(m_consumed); }
    // Marks the first count bytes of pending() as read. They leave the buffer once they are most
    // of it, so taking messages off a stream costs time linear in its bytes whatever the framing,
    // and whoever reads the stream next starts at the first byte not consumed.
    void Consume(std::size_t count);
    // The receive buffer as it stands in memory (consumed bytes may still lead it).
    const std::string& buffer() const { return m_buffer; }
    const std::string& error() const { return m_error; }

    static constexpr std::size_t kChunk = 64 * 1024;

  private:
    explicit CUnixStream(int fd) : m_fd(fd) {}

    int m_fd;
    std::string m_buffer;
    std::size_t m_consumed = 0;  // bytes at the start of m_buffer already read
    std::string m_error;
};

// Reads until the peer closes its end, leaving everything in stream.pending(); an error when
// that takes longer than timeoutMs, passes maxBytes, or fails.
Status ReceiveUntilClosed(CUnixStream& stream, std::size_t maxBytes, int timeoutMs);

// Waits until the monotonic clock passes a point timeoutMs from its creation.
class CDeadline {
  public:
    explicit CDeadline(int timeoutMs);
    // Milliseconds left, 0 once passed.
    int Remaining() const;

  private:
    long long m_endMs;
};

}  // namespace vesmar
