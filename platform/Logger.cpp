#include "platform/Logger.h"

#include <cstdio>

namespace vesmar {

void CStderrLogger::Log(LogLevel level, std::string_view text) {
    if (level == LogLevel::kInfo && !m_verbose) return;
    std::fprintf(stderr, "vesmar: %.*s\n", static_cast<int>(text.size()), text.data());
}

ILogger& StderrLogger() {
    static CStderrLogger logger;
    return logger;
}

}  // namespace vesmar
