#include "platform/CombinedPresence.h"

namespace vesmar {

PresenceReading CCombinedPresence::Read() {
    const PresenceReading desktop = m_desktop != nullptr ? m_desktop->Read() : PresenceReading{};
    const PresenceReading session = m_session != nullptr ? m_session->Read() : PresenceReading{};
    PresenceReading combined;
    combined.msSinceInput = desktop.msSinceInput;
    combined.idleInhibited = desktop.idleInhibited;
    combined.locked = desktop.locked || session.locked;
    combined.suspending = desktop.suspending || session.suspending;
    combined.suspendCount = desktop.suspendCount + session.suspendCount;
    return combined;
}

}  // namespace vesmar
