#include "platform/sway/SwayIpc.h"

#include <algorithm>
#include <cstring>

namespace vesmar {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::size_t kHeaderSize = kMagic.size() + 8;

}  // namespace

std::string EncodeSwayMessage(std::uint32_t type, std::string_view payload) {
    std::string message(kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof(length));
    message.append(reinterpret_cast<const char*>(&type), sizeof(type));
    message.append(payload);
    return message;
}

CSwayMessageReader::Result CSwayMessageReader::Next(std::uint32_t& type, std::string& payload,
                                                    int timeoutMs) {
    const CDeadline deadline(timeoutMs);
    for (;;) {
        const std::string_view pending = m_stream.pending();
        if (m_skip > 0) {
            const std::size_t dropped = std::min(m_skip, pending.size());
            m_stream.Consume(dropped);
            m_skip -= dropped;
            if (m_skip == 0) return Result::kOverlong;
        } else if (pending.size() >= kHeaderSize) {
            if (pending.substr(0, kMagic.size()) != kMagic) return Result::kGarbage;
            std::uint32_t length = 0;
            std::memcpy(&length, pending.data() + kMagic.size(), sizeof(length));
            if (length > m_maxPayload) {
                m_stream.Consume(kHeaderSize);
                m_skip = length;
                continue;
            }
            if (pending.size() - kHeaderSize >= length) {
                std::memcpy(&type, pending.data() + kMagic.size() + 4, sizeof(type));
                payload.assign(pending.substr(kHeaderSize, length));
                m_stream.Consume(kHeaderSize + length);
                return Result::kMessage;
            }
        }
        switch (m_stream.Receive(deadline.Remaining())) {
            case CUnixStream::Received::kData:
                continue;
            case CUnixStream::Received::kNothing:
                return Result::kNothing;
            case CUnixStream::Received::kClosed:
                return Result::kClosed;
            case CUnixStream::Received::kFailed:
                return Result::kFailed;
        }
    }
}

}  // namespace vesmar
