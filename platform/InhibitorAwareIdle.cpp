#include "platform/InhibitorAwareIdle.h"

#include <utility>

namespace vesmar {

CInhibitorAwareIdle::CInhibitorAwareIdle(IPresence& idle, std::vector<IInhibitorSource*> sources,
                                         IPresence* fallback, std::string fallbackName)
    : m_idle(idle),
      m_sources(std::move(sources)),
      m_pFallback(fallback),
      m_strFallbackName(std::move(fallbackName)) {}

PresenceReading CInhibitorAwareIdle::Read() {
    PresenceReading reading = m_idle.Read();
    if (reading.idleInhibited) return reading;
    for (IInhibitorSource* source : m_sources) {
        if (!source->answering()) continue;
        reading.idleInhibited = source->Read().idleInhibited;
        if (source->complete() || reading.idleInhibited) return reading;
    }
    if (m_pFallback != nullptr) reading.idleInhibited = m_pFallback->Read().idleInhibited;
    return reading;
}

std::string CInhibitorAwareIdle::Describe() const {
    std::string partial;
    for (const IInhibitorSource* source : m_sources) {
        if (!source->answering()) continue;
        if (source->complete()) return source->status();
        if (!partial.empty()) partial += ", ";
        partial += source->status();
    }
    if (m_pFallback == nullptr) return partial.empty() ? "none" : partial;
    if (partial.empty()) return m_strFallbackName;
    return partial + ", and " + m_strFallbackName;
}

}  // namespace vesmar
