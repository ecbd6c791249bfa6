#include "platform/ipc/LineReader.h"

namespace vesmar {

CLineReader::~CLineReader() {
    if (!m_skipping) m_stream.buffer().erase(0, m_start);
}

CLineReader::Result CLineReader::Next(std::string& line, int timeoutMs) {
    const CDeadline deadline(timeoutMs);
    for (;;) {
        std::string& buffer = m_stream.buffer();
        const std::size_t end = buffer.find('\n', m_start + m_scanned);
        if (end != std::string::npos) {
            const std::size_t length = end - m_start;
            const bool overlong = m_skipping || length > m_maxLength;
            if (!overlong) line.assign(buffer, m_start, length);
            m_start = end + 1;
            m_scanned = 0;
            m_skipping = false;
            // Consumed bytes are dropped once they are most of the buffer: linear overall.
            if (m_start * 2 > buffer.size()) {
                buffer.erase(0, m_start);
                m_start = 0;
            }
            return overlong ? Result::kOverlong : Result::kLine;
        }
        m_scanned = buffer.size() - m_start;
        if (m_scanned > m_maxLength) {
            m_skipping = true;
            buffer.clear();
            m_start = m_scanned = 0;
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
