#include "platform/ConsoleOutput.h"

namespace vesmar {

// Linux passes the bytes unchanged, and the terminal decides how to show them.
void UseByteExactConsoleOutput() {}

}  // namespace vesmar
