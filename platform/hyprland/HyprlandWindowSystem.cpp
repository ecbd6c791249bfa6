#include "platform/hyprland/HyprlandWindowSystem.h"

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"

namespace vesmar {

CHyprlandWindowSystem::CHyprlandWindowSystem(std::string folder, ILogger& log)
    : CIpcWindowSystem("Hyprland", log), m_folder(std::move(folder)) {}

CHyprlandWindowSystem::~CHyprlandWindowSystem() = default;

Result<std::unique_ptr<CHyprlandWindowSystem>> CHyprlandWindowSystem::Open(
    const std::string& folder, ILogger& log) {
    std::unique_ptr<CHyprlandWindowSystem> windows(new CHyprlandWindowSystem(folder, log));
    // Events first: a change after the request is then seen as an event.
    if (auto events = windows->ConnectEvents(); !events) return Error{events.error().message};
    if (auto active = windows->AskActiveWindow(); !active) return Error{active.error().message};
    return windows;
}

Result<void, ConnectError> CHyprlandWindowSystem::ConnectEvents() {
    m_lines.reset();
    m_events.reset();
    auto events = CUnixStream::Connect(m_folder + "/.socket2.sock");
    if (!events) return events.error();
    m_events = std::move(events.value());
    m_lines = std::make_unique<CLineReader>(*m_events, kMaxEventLine);
    return {};
}

Result<void, ConnectError> CHyprlandWindowSystem::AskActiveWindow() {
    CountRequest();
    auto request = CUnixStream::Connect(m_folder + "/.socket.sock");
    if (!request) return request.error();
    CUnixStream& stream = *request.value();
    if (Status sent = stream.SendAll("j/activewindow", kReplyTimeoutMs); !sent) {
        return ConnectError{sent.error().message};
    }
    if (Status read = ReceiveUntilClosed(stream, kMaxReply, kReplyTimeoutMs); !read) {
        return ConnectError{read.error().message};
    }
    std::optional<IpcWindow> active;
    if (!ParseHyprlandActiveWindow(stream.pending(), active)) {
        return ConnectError{"the reply to j/activewindow is not the JSON expected"};
    }
    m_focused = std::move(active);
    m_stale = false;
    return {};
}

void CHyprlandWindowSystem::TakeInEvents() {
    if (!m_lines) {
        m_stale = true;
        if (auto events = ConnectEvents(); !events) {
            return Failed(events.error().message, events.error().nobodyListens);
        }
    }
    std::string line;
    std::size_t taken = 0;
    for (;;) {
        const CLineReader::Result result = m_lines->Next(line, 0);
        if (result == CLineReader::Result::kNothing) break;
        if (result == CLineReader::Result::kLine) {
            if (HyprlandEventTouchesFocus(line, m_focused ? m_focused->id : 0)) m_stale = true;
            taken += line.size();
            if (taken <= kMaxEventBytesPerTick) continue;
        }
        // An event too long to read may have been about the focus; a flood or a closed
        // stream is dropped and the stream opened again, unless Hyprland has ended.
        m_stale = true;
        if (result == CLineReader::Result::kOverlong) continue;
        m_lines.reset();
        m_events.reset();
        if (auto events = ConnectEvents(); !events && events.error().nobodyListens) {
            return Failed(events.error().message, true);
        }
        break;  // the new stream is read at the next poll
    }
    if (!m_stale) return;
    if (auto active = AskActiveWindow(); !active) {
        Failed(active.error().message, active.error().nobodyListens);
    }
}

}  // namespace vesmar
