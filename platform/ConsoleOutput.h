// Standard output and error as a command-line program writes them: bytes passed on unchanged
// (no "\n" turned into "\r\n") and a console that shows them as UTF-8. Where the system already
// does so (Linux), this does nothing.
#pragma once

namespace vesmar {

// Call first thing in main, before anything is written.
void UseByteExactConsoleOutput();

}  // namespace vesmar
