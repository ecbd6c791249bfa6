#include "platform/hyprland/HyprlandWindowSystem.h"

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"

namespace vesmar {

CHyprlandWindowSystem::CHyprlandWindowSystem(std::string folder, ILogger& log)
    : CIpcWindowSystem("Hyprland", log), m_folder(std::move(folder)) {}

CHyprlandWindowSystem::~CHyprlandWindowSystem() = default;

std::unique_ptr<CHyprlandWindowSystem> CHyprlandWindowSystem::Open(const std::string& folder,
                                                                   std::string& whyNot,
                                                                   ILogger& log) {
    std::unique_ptr<CHyprlandWindowSystem> windows(new CHyprlandWindowSystem(folder, log));
    // Events first: a change after the request is then seen as an event.
    bool unreachable = false;
    if (!windows->ConnectEvents(whyNot, unreachable) ||
        !windows->AskActiveWindow(whyNot, unreachable)) {
        return nullptr;
    }
    return windows;
}

bool CHyprlandWindowSystem::ConnectEvents(std::string& whyNot, bool& nobodyListens) {
    m_lines.reset();
    m_events = CUnixStream::Connect(m_folder + "/.socket2.sock", whyNot, &nobodyListens);
    if (!m_events) return false;
    m_lines = std::make_unique<CLineReader>(*m_events, kMaxEventLine);
    return true;
}

bool CHyprlandWindowSystem::AskActiveWindow(std::string& whyNot, bool& unreachable) {
    CountRequest();
    std::unique_ptr<CUnixStream> request =
        CUnixStream::Connect(m_folder + "/.socket.sock", whyNot, &unreachable);
    if (!request) return false;
    std::optional<IpcWindow> active;
    if (!request->SendAll("j/activewindow", kReplyTimeoutMs, whyNot) ||
        !ReceiveUntilClosed(*request, kMaxReply, kReplyTimeoutMs, whyNot)) {
        return false;
    }
    if (!ParseHyprlandActiveWindow(request->pending(), active)) {
        whyNot = "the reply to j/activewindow is not the JSON expected";
        return false;
    }
    m_focused = std::move(active);
    m_stale = false;
    return true;
}

void CHyprlandWindowSystem::TakeInEvents() {
    std::string whyNot;
    bool nobodyListens = false;
    if (!m_lines) {
        m_stale = true;
        if (!ConnectEvents(whyNot, nobodyListens)) return Failed(whyNot, nobodyListens);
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
        if (!ConnectEvents(whyNot, nobodyListens) && nobodyListens) {
            return Failed(whyNot, nobodyListens);
        }
        break;  // the new stream is read at the next poll
    }
    if (!m_stale) return;
    bool unreachable = false;
    if (!AskActiveWindow(whyNot, unreachable)) Failed(whyNot, unreachable);
}

}  // namespace vesmar
