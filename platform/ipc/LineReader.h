// Newline-ended messages (Hyprland's event socket, niri's JSON lines) cut out of a stream, none
// kept longer than a limit: a longer one is dropped as its bytes arrive, so a hostile or broken
// peer costs at most the limit in memory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ipc/UnixStream.h"

namespace vesmar {

class CLineReader {
  public:
    enum class Result { kLine, kNothing, kOverlong, kClosed, kFailed };

    // stream must outlive the reader. What it does not take as lines stays pending in the
    // stream, for whoever reads it next.
    CLineReader(CUnixStream& stream, std::size_t maxLength)
        : m_stream(stream), m_maxLength(maxLength) {}
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // The next whole line without its newline, waiting up to timeoutMs for it (0: only what has
    // arrived). kOverlong: a line past the limit was dropped; the next call goes on after it.
    // kNothing: no whole line within the time. kClosed: the peer closed (a partial last line is
    // dropped).
    Result Next(std::string& line, int timeoutMs);

  private:
    CUnixStream& m_stream;
    std::size_t m_maxLength;
    std::size_t m_scanned = 0;  // bytes of the stream's pending() known to hold no newline
    bool m_skipping = false;    // inside a line that is too long
};

}  // namespace vesmar
