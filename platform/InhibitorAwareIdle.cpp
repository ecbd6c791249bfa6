#include "platform/InhibitorAwareIdle.h"

#include <utility>

namespace vesmar {

CInhibitorAwareIdle::CInhibitorAwareIdle(IPresence& idle, std::vector<IInhibitorSource*> sources,
                                         IInhibitorSource* fallback)
    : m_idle(idle), m_sources(std::move(sources)), m_pFallback(fallback) {}

PresenceReading CInhibitorAwareIdle::Read() {
    PresenceReading reading = m_idle.Read();
    // Every source is read, also those not answering yet: some ask their service again as they
    // are read.
    bool partial = false;
    bool decided = false;
    for (IInhibitorSource* source : m_sources) {
        const bool inhibited = source->Read().idleInhibited;
        if (decided || !source->answering()) continue;
        if (source->complete()) {
            reading.idleInhibited = reading.idleInhibited || inhibited;
            decided = true;
        } else {
            partial = partial || inhibited;
        }
    }
    const bool fallback = m_pFallback != nullptr && m_pFallback->Read().idleInhibited;
    if (!decided) reading.idleInhibited = reading.idleInhibited || partial || fallback;
    return reading;
}

std::string CInhibitorAwareIdle::Describe() const {
    std::string text;
    for (const IInhibitorSource* source : m_sources) {
        if (!source->answering()) continue;
        if (source->complete()) return source->status();
        if (!text.empty()) text += "; ";
        text += source->status();
    }
    if (m_pFallback == nullptr) return text.empty() ? "none" : text;
    return text.empty() ? m_pFallback->status() : text + "; and " + m_pFallback->status();
}

}  // namespace vesmar
