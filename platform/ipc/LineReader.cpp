#include "platform/ipc/LineReader.h"

namespace vesmar {

CLineReader::Result CLineReader::Next(std::string& line, int timeoutMs) {
    const CDeadline deadline(timeoutMs);
    for (;;) {
        const std::string_view pending = m_stream.pending();
        const std::size_t end = pending.find('\n', m_scanned);
        if (end != std::string_view::npos) {
            const bool overlong = m_skipping || end > m_maxLength;
            if (!overlong) line.assign(pending.substr(0, end));
            m_stream.Consume(end + 1);
            m_scanned = 0;
            m_skipping = false;
            return overlong ? Result::kOverlong : Result::kLine;
        }
        m_scanned = pending.size();
        if (m_scanned > m_maxLength) {
            m_skipping = true;
            m_stream.Consume(m_scanned);
            m_scanned = 0;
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
