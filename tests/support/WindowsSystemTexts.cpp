#include <windows.h>

#include "platform/windows/WideText.h"
#include "tests/support/SystemTexts.h"

namespace vesmar::testing {

// The system's message for ERROR_FILE_TOO_LARGE, which differs between Windows and wine.
std::u16string FileTooLargeText() { return SystemErrorText(ERROR_FILE_TOO_LARGE); }

}  // namespace vesmar::testing
