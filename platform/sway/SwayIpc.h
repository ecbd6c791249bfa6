// The framing of sway's IPC (the i3 one): "i3-ipc", the payload's length and the message type as
// 32-bit numbers in the host's byte order, then the JSON payload. Events carry the high bit in
// their type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ipc/UnixStream.h"

namespace vesmar {

inline constexpr std::uint32_t kSwaySubscribe = 2;
inline constexpr std::uint32_t kSwayGetTree = 4;
inline constexpr std::uint32_t kSwayEventBit = 0x80000000u;
inline constexpr std::uint32_t kSwayWorkspaceEvent = kSwayEventBit | 0;
inline constexpr std::uint32_t kSwayWindowEvent = kSwayEventBit | 3;

// One message as sent on the socket.
std::string EncodeSwayMessage(std::uint32_t type, std::string_view payload);

// Messages cut out of a stream, none kept longer than a limit.
class CSwayMessageReader {
  public:
    enum class Result { kMessage, kNothing, kOverlong, kGarbage, kClosed, kFailed };

    // stream must outlive the reader.
    CSwayMessageReader(CUnixStream& stream, std::size_t maxPayload)
        : m_stream(stream), m_maxPayload(maxPayload) {}

    // The next whole message, waiting up to timeoutMs (0: only what has arrived). kOverlong:
    // one past the limit was skipped, unread; kGarbage: the bytes are not this protocol, and
    // nothing after them can be trusted.
    Result Next(std::uint32_t& type, std::string& payload, int timeoutMs);

  private:
    CUnixStream& m_stream;
    std::size_t m_maxPayload;
    std::size_t m_skip = 0;  // bytes of an overlong payload still to drop
};

}  // namespace vesmar
