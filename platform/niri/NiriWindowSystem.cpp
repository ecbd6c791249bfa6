#include "platform/niri/NiriWindowSystem.h"

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"

namespace vesmar {

CNiriWindowSystem::CNiriWindowSystem(std::string path, ILogger& log)
    : CIpcWindowSystem("niri", log), m_path(std::move(path)) {}

CNiriWindowSystem::~CNiriWindowSystem() = default;

std::unique_ptr<CNiriWindowSystem> CNiriWindowSystem::Open(const std::string& path,
                                                           std::string& whyNot, ILogger& log) {
    std::unique_ptr<CNiriWindowSystem> windows(new CNiriWindowSystem(path, log));
    if (!windows->StartEvents(whyNot)) return nullptr;
    // Asked after the stream started: what the stream says afterwards is as new or newer.
    std::string reply;
    if (!windows->Ask("\"FocusedWindow\"\n", reply, whyNot)) return nullptr;
    std::optional<IpcWindow> focused;
    if (!ParseNiriFocusedWindow(reply, focused, whyNot)) return nullptr;
    windows->m_windows.SetFocused(focused);
    return windows;
}

std::unique_ptr<CUnixStream> CNiriWindowSystem::Ask(std::string_view request, std::string& reply,
                                                    std::string& whyNot) {
    CountRequest();
    std::unique_ptr<CUnixStream> stream = CUnixStream::Connect(m_path, whyNot, &m_unreachable);
    if (!stream || !stream->SendAll(request, kReplyTimeoutMs, whyNot)) return nullptr;
    CLineReader lines(*stream, kMaxLine);
    switch (lines.Next(reply, kReplyTimeoutMs)) {
        case CLineReader::Result::kLine:
            return stream;
        case CLineReader::Result::kNothing:
            whyNot = "niri did not answer within " + std::to_string(kReplyTimeoutMs) + " ms";
            break;
        case CLineReader::Result::kOverlong:
            whyNot = "niri's reply is longer than " + std::to_string(kMaxLine) + " bytes";
            break;
        case CLineReader::Result::kClosed:
            whyNot = "niri closed the connection without a reply";
            break;
        case CLineReader::Result::kFailed:
            whyNot = stream->error();
            break;
    }
    return nullptr;
}

bool CNiriWindowSystem::StartEvents(std::string& whyNot) {
    m_lines.reset();
    std::string reply;
    m_events = Ask("\"EventStream\"\n", reply, whyNot);
    if (!m_events) return false;
    if (!IsNiriEventStreamStarted(reply)) {
        m_events.reset();
        whyNot = "niri did not start the event stream";
        return false;
    }
    m_lines = std::make_unique<CLineReader>(*m_events, kMaxLine);
    m_windows.Clear();
    return true;
}

void CNiriWindowSystem::TakeInEvents() {
    std::string whyNot;
    if (m_lines) {
        std::string line;
        std::size_t taken = 0;
        while (taken <= kMaxEventBytesPerTick) {
            const CLineReader::Result result = m_lines->Next(line, 0);
            if (result == CLineReader::Result::kNothing) return;
            if (result != CLineReader::Result::kLine || !m_windows.Apply(line)) break;
            taken += line.size();
        }
        // A flood, garbage, a line too long to read, or the end of the stream: nothing is
        // credited until a new stream says the state again.
        m_windows.Clear();
        m_lines.reset();
        m_events.reset();
    }
    if (StartEvents(whyNot)) return;
    Failed(whyNot, m_unreachable);
}

}  // namespace vesmar
