#include "platform/sway/SwayWindowSystem.h"

#include "platform/sway/SwayIpc.h"

namespace vesmar {
namespace {

// Sends one request on stream and waits for its reply, skipping events that come first.
Status Ask(CUnixStream& stream, CSwayMessageReader& reader, std::uint32_t type,
           std::string_view payload, std::string& reply) {
    if (Status sent =
            stream.SendAll(EncodeSwayMessage(type, payload), CSwayWindowSystem::kReplyTimeoutMs);
        !sent) {
        return sent;
    }
    const CDeadline deadline(CSwayWindowSystem::kReplyTimeoutMs);
    for (;;) {
        std::uint32_t replyType = 0;
        switch (reader.Next(replyType, reply, deadline.Remaining())) {
            case CSwayMessageReader::Result::kMessage:
                if (replyType == type) return {};
                continue;
            case CSwayMessageReader::Result::kNothing:
                return Error{"sway did not answer within " +
                             std::to_string(CSwayWindowSystem::kReplyTimeoutMs) + " ms"};
            case CSwayMessageReader::Result::kOverlong:
                return Error{"sway's reply is larger than " +
                             std::to_string(CSwayWindowSystem::kMaxMessage) + " bytes"};
            case CSwayMessageReader::Result::kGarbage:
                return Error{"the socket does not speak sway's IPC"};
            case CSwayMessageReader::Result::kClosed:
                return Error{"sway closed the connection"};
            case CSwayMessageReader::Result::kFailed:
                return Error{stream.error()};
        }
    }
}

}  // namespace

Result<std::unique_ptr<CSwayWindowSystem>> CSwayWindowSystem::Open(const std::string& path,
                                                                   ILogger& log) {
    std::unique_ptr<CSwayWindowSystem> windows(new CSwayWindowSystem(path, log));
    if (Status connected = windows->Connect(); !connected) return connected.error();
    return windows;
}

CSwayWindowSystem::CSwayWindowSystem(std::string path, ILogger& log)
    : CIpcWindowSystem("sway", log), m_path(std::move(path)) {}

CSwayWindowSystem::~CSwayWindowSystem() = default;

Status CSwayWindowSystem::Connect() {
    m_reader.reset();
    m_events.reset();
    auto events = CUnixStream::Connect(m_path);
    m_nobodyListens = !events && events.error().nobodyListens;
    if (!events) return Error{events.error().message};
    m_events = std::move(events.value());
    m_reader = std::make_unique<CSwayMessageReader>(*m_events, kMaxMessage);
    std::string reply;
    CountRequest();
    if (Status asked =
            Ask(*m_events, *m_reader, kSwaySubscribe, R"(["window","workspace"])", reply);
        !asked) {
        return asked;
    }
    if (!IsSwaySuccess(reply)) return Error{"sway refused the subscription to window events"};
    // The tree comes after the subscription, on a connection of its own: events that arrive
    // meanwhile are newer than or as new as the tree, and taking them in afterwards, in order,
    // ends on the present state.
    auto query = CUnixStream::Connect(m_path);
    m_nobodyListens = !query && query.error().nobodyListens;
    if (!query) return Error{query.error().message};
    CSwayMessageReader queryReader(*query.value(), kMaxMessage);
    CountRequest();
    if (Status asked = Ask(*query.value(), queryReader, kSwayGetTree, "", reply); !asked) {
        return asked;
    }
    std::optional<IpcWindow> focused;
    if (!FocusedViewInTree(reply, focused)) return Error{"sway's tree is not the JSON expected"};
    m_focused = std::move(focused);
    return {};
}

void CSwayWindowSystem::TakeInEvents() {
    if (m_reader) {
        std::size_t taken = 0;
        std::string payload;
        while (taken <= kMaxEventBytesPerTick) {
            std::uint32_t type = 0;
            const CSwayMessageReader::Result result = m_reader->Next(type, payload, 0);
            if (result == CSwayMessageReader::Result::kNothing) return;
            if (result != CSwayMessageReader::Result::kMessage) break;
            ApplySwayEvent(m_focused, type, payload);
            taken += payload.size();
        }
        // The stream can no longer be followed (a flood, garbage, an overlong message), or
        // sway closed it: what is cached may be stale, so nothing is credited until a fresh
        // tree says what has the focus. Connecting again starts from that tree, and a failure
        // forgets the window below.
    }
    const Status connected = Connect();
    if (connected) return;
    m_reader.reset();
    m_events.reset();
    Failed(connected.error().message, m_nobodyListens);
}

}  // namespace vesmar
