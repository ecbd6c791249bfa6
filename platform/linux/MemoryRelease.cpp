#include "platform/MemoryRelease.h"

#include <malloc.h>

namespace vesmar {

void ReleaseFreeMemory() {
    // glibc keeps freed pages in its arenas; trimming returns every whole free page, not only
    // those at the top of the main heap.
    malloc_trim(0);
}

}  // namespace vesmar
