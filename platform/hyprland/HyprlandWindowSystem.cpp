#include "platform/hyprland/HyprlandWindowSystem.h"

#include <cstdio>

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"

namespace vesmar {

CHyprlandWindowSystem::CHyprlandWindowSystem(std::string folder) : m_folder(std::move(folder)) {}

CHyprlandWindowSystem::~CHyprlandWindowSystem() = default;

std::unique_ptr<CHyprlandWindowSystem> CHyprlandWindowSystem::Open(const std::string& folder,
                                                                   std::string& whyNot) {
    std::unique_ptr<CHyprlandWindowSystem> windows(new CHyprlandWindowSystem(folder));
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

void CHyprlandWindowSystem::GiveUp(const std::string& whyNot) {
    std::fprintf(stderr, "vesmar: Hyprland is gone: %s\n", whyNot.c_str());
    m_focused.reset();
    MarkLost();
}

void CHyprlandWindowSystem::TakeInEvents() {
    std::string whyNot;
    bool nobodyListens = false;
    if (!m_lines) {
        m_stale = true;
        if (!ConnectEvents(whyNot, nobodyListens)) {
            // Hyprland busy: nothing is credited, and the next tick tries again.
            m_focused.reset();
            if (nobodyListens) GiveUp(whyNot);
            return;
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
        if (!ConnectEvents(whyNot, nobodyListens) && nobodyListens) return GiveUp(whyNot);
        break;  // the new stream is read at the next tick
    }
    if (!m_stale) return;
    bool unreachable = false;
    if (AskActiveWindow(whyNot, unreachable)) return;
    // No usable answer: nothing is credited, and the next tick asks again.
    m_focused.reset();
    if (unreachable) GiveUp(whyNot);
}

}  // namespace vesmar
