#include "platform/sway/SwayWindowSystem.h"

#include "platform/sway/SwayIpc.h"

namespace vesmar {
namespace {

// Sends one request on stream and waits for its reply, skipping events that come first.
bool Ask(CUnixStream& stream, CSwayMessageReader& reader, std::uint32_t type,
         std::string_view payload, std::string& reply, std::string& whyNot) {
    if (!stream.SendAll(EncodeSwayMessage(type, payload), CSwayWindowSystem::kReplyTimeoutMs,
                        whyNot)) {
        return false;
    }
    const CDeadline deadline(CSwayWindowSystem::kReplyTimeoutMs);
    for (;;) {
        std::uint32_t replyType = 0;
        switch (reader.Next(replyType, reply, deadline.Remaining())) {
            case CSwayMessageReader::Result::kMessage:
                if (replyType == type) return true;
                continue;
            case CSwayMessageReader::Result::kNothing:
                whyNot = "sway did not answer within " +
                         std::to_string(CSwayWindowSystem::kReplyTimeoutMs) + " ms";
                return false;
            case CSwayMessageReader::Result::kOverlong:
                whyNot = "sway's reply is larger than " +
                         std::to_string(CSwayWindowSystem::kMaxMessage) + " bytes";
                return false;
            case CSwayMessageReader::Result::kGarbage:
                whyNot = "the socket does not speak sway's IPC";
                return false;
            case CSwayMessageReader::Result::kClosed:
                whyNot = "sway closed the connection";
                return false;
            case CSwayMessageReader::Result::kFailed:
                whyNot = stream.error();
                return false;
        }
    }
}

}  // namespace

std::unique_ptr<CSwayWindowSystem> CSwayWindowSystem::Open(const std::string& path,
                                                           std::string& whyNot, ILogger& log) {
    std::unique_ptr<CSwayWindowSystem> windows(new CSwayWindowSystem(path, log));
    if (!windows->Connect(whyNot)) return nullptr;
    return windows;
}

CSwayWindowSystem::CSwayWindowSystem(std::string path, ILogger& log)
    : CIpcWindowSystem("sway", log), m_path(std::move(path)) {}

CSwayWindowSystem::~CSwayWindowSystem() = default;

bool CSwayWindowSystem::Connect(std::string& whyNot) {
    m_reader.reset();
    m_events = CUnixStream::Connect(m_path, whyNot, &m_nobodyListens);
    if (!m_events) return false;
    m_reader = std::make_unique<CSwayMessageReader>(*m_events, kMaxMessage);
    std::string reply;
    CountRequest();
    if (!Ask(*m_events, *m_reader, kSwaySubscribe, R"(["window","workspace"])", reply, whyNot)) {
        return false;
    }
    if (!IsSwaySuccess(reply)) {
        whyNot = "sway refused the subscription to window events";
        return false;
    }
    // The tree comes after the subscription, on a connection of its own: events that arrive
    // meanwhile are newer than or as new as the tree, and taking them in afterwards, in order,
    // ends on the present state.
    std::unique_ptr<CUnixStream> query = CUnixStream::Connect(m_path, whyNot, &m_nobodyListens);
    if (!query) return false;
    CSwayMessageReader queryReader(*query, kMaxMessage);
    CountRequest();
    if (!Ask(*query, queryReader, kSwayGetTree, "", reply, whyNot)) return false;
    std::optional<IpcWindow> focused;
    if (!FocusedViewInTree(reply, focused)) {
        whyNot = "sway's tree is not the JSON expected";
        return false;
    }
    m_focused = std::move(focused);
    return true;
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
    std::string whyNot;
    if (Connect(whyNot)) return;
    m_reader.reset();
    m_events.reset();
    Failed(whyNot, m_nobodyListens);
}

}  // namespace vesmar
