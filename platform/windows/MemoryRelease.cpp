#include "platform/MemoryRelease.h"

#include <malloc.h>
#include <windows.h>

namespace vesmar {

void ReleaseFreeMemory() {
    // The C runtime's heap first, then the process heap under it, which gives back whole free
    // pages when compacted.
    _heapmin();
    ::HeapCompact(::GetProcessHeap(), 0);
}

void TuneHeapForShortRun() {
    // The Windows heap keeps freed blocks for reuse and grows in large reserved steps by itself;
    // there is nothing to tune.
}

}  // namespace vesmar
