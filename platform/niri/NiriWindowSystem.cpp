#include "platform/niri/NiriWindowSystem.h"

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"

namespace vesmar {

CNiriWindowSystem::CNiriWindowSystem(std::string path, ILogger& log)
    : CIpcWindowSystem("niri", log), m_path(std::move(path)) {}

CNiriWindowSystem::~CNiriWindowSystem() = default;

Result<std::unique_ptr<CNiriWindowSystem>> CNiriWindowSystem::Open(const std::string& path,
                                                                   ILogger& log) {
    std::unique_ptr<CNiriWindowSystem> windows(new CNiriWindowSystem(path, log));
    if (Status started = windows->StartEvents(); !started) return started.error();
    // Asked after the stream started: what the stream says afterwards is as new or newer.
    std::string reply;
    if (auto asked = windows->Ask("\"FocusedWindow\"\n", reply); !asked) return asked.error();
    const auto focused = ParseNiriFocusedWindow(reply);
    if (!focused) return focused.error();
    windows->m_windows.SetFocused(focused.value());
    return windows;
}

Result<std::unique_ptr<CUnixStream>> CNiriWindowSystem::Ask(std::string_view request,
                                                            std::string& reply) {
    CountRequest();
    auto connected = CUnixStream::Connect(m_path);
    m_unreachable = !connected && connected.error().nobodyListens;
    if (!connected) return Error{connected.error().message};
    std::unique_ptr<CUnixStream> stream = std::move(connected.value());
    if (Status sent = stream->SendAll(request, kReplyTimeoutMs); !sent) return sent.error();
    CLineReader lines(*stream, kMaxLine);
    switch (lines.Next(reply, kReplyTimeoutMs)) {
        case CLineReader::Result::kLine:
            return stream;
        case CLineReader::Result::kNothing:
            return Error{"niri did not answer within " + std::to_string(kReplyTimeoutMs) + " ms"};
        case CLineReader::Result::kOverlong:
            return Error{"niri's reply is longer than " + std::to_string(kMaxLine) + " bytes"};
        case CLineReader::Result::kClosed:
            return Error{"niri closed the connection without a reply"};
        case CLineReader::Result::kFailed:
            return Error{stream->error()};
    }
    return Error{stream->error()};
}

Status CNiriWindowSystem::StartEvents() {
    m_lines.reset();
    m_events.reset();
    std::string reply;
    auto events = Ask("\"EventStream\"\n", reply);
    if (!events) return events.error();
    m_events = std::move(events.value());
    if (!IsNiriEventStreamStarted(reply)) {
        m_events.reset();
        return Error{"niri did not start the event stream"};
    }
    m_lines = std::make_unique<CLineReader>(*m_events, kMaxLine);
    m_windows.Clear();
    return {};
}

void CNiriWindowSystem::TakeInEvents() {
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
    const Status started = StartEvents();
    if (started) return;
    Failed(started.error().message, m_unreachable);
}

}  // namespace vesmar
