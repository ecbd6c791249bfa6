#include "platform/wayland/IdleEstimate.h"

#include <algorithm>

namespace vesmar {

void CIdleEstimate::Idled(std::int64_t seenMs) {
    // A second "idled" without a "resumed" between is the compositor's mistake: the first
    // dating stands.
    if (m_idle) return;
    m_idle = true;
    // The latest the input can have been: an earlier date could call the user away too soon.
    m_lastInputMs = seenMs - m_timeoutMs;
}

void CIdleEstimate::ProbeIdled(std::int64_t seenMs) {
    if (!m_probing || m_probeIdled) return;
    m_probeIdled = true;
    // The inhibitor that held the probe back was let go a timeout before: count from there.
    if (m_inhibitionSeen && m_idle) m_lastInputMs = std::max(m_lastInputMs, seenMs - m_timeoutMs);
    m_inhibitionSeen = false;
}

CIdleEstimate::ProbeStep CIdleEstimate::NextProbeStep(std::int64_t nowMs) {
    if (!m_idle) {
        if (!m_probing) return ProbeStep::kKeep;
        m_probing = false;
        m_inhibitionSeen = false;
        m_quietReadings = 0;
        return ProbeStep::kDrop;
    }
    // An idle probe says nothing of an inhibitor taken after it went idle: a fresh one does.
    if (m_probing && !m_probeIdled) return ProbeStep::kKeep;
    m_probing = true;
    m_probeIdled = false;
    m_inhibitionSeen = false;
    m_quietReadings = 0;
    m_probeStartMs = nowMs;
    return ProbeStep::kRenew;
}

bool CIdleEstimate::CheckInhibited(std::int64_t nowMs) {
    if (m_idle && m_probing && !m_probeIdled && nowMs - m_probeStartMs >= 2 * m_timeoutMs &&
        ++m_quietReadings >= 2) {
        m_inhibitionSeen = true;
    }
    return m_inhibitionSeen;
}

std::int64_t CIdleEstimate::MsSinceInput(std::int64_t nowMs) const {
    if (!m_idle) return 0;
    return nowMs - m_lastInputMs;
}

}  // namespace vesmar
