#include "platform/ConsoleOutput.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace vesmar {

void UseByteExactConsoleOutput() {
    // The C runtime opens both in text mode, which would end every line of the CSV, JSON and
    // HTML with "\r\n" and make them differ from what the same report writes elsewhere.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows the bytes in its own code page; UTF-8 shows them as written. Output into a
    // file or a pipe is not affected.
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace vesmar
