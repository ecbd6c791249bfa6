// How the program's heap gives memory back to the system, and takes it from it.
#pragma once

namespace vesmar {

// Hands the heap's free memory back to the system, for after a large object has gone (the report
// page of a big view, the page dropped while the window is minimised).
void ReleaseFreeMemory();

// For a short run that builds and frees large buffers one after another (vesmar-report over a
// month: a file read, merged, freed, the next): freed memory stays in the heap for the next
// buffer, and the heap grows in large steps backed by huge pages where the kernel allows them.
// The run's memory then costs hundreds of first touches instead of thousands. Call first thing
// in main; not for a program that runs all day.
void TuneHeapForShortRun();

}  // namespace vesmar
