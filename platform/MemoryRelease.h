// Hands the heap's free memory back to the system, for after a large object has gone (the report
// page of a big view, the page dropped while the window is minimised).
#pragma once

namespace vesmar {

void ReleaseFreeMemory();

}  // namespace vesmar
