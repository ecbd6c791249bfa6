#include "platform/CombinedPresence.h"

namespace vesmar {

PresenceReading CCombinedPresence::Read() {
    PresenceReading combined;
    for (IPresence* source : m_sources) {
        if (source == nullptr) continue;
        const PresenceReading reading = source->Read();
        if (!combined.msSinceInput) combined.msSinceInput = reading.msSinceInput;
        combined.idleInhibited = combined.idleInhibited || reading.idleInhibited;
        combined.locked = combined.locked || reading.locked;
        combined.suspending = combined.suspending || reading.suspending;
        combined.suspendCount += reading.suspendCount;
    }
    return combined;
}

}  // namespace vesmar
