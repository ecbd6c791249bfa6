#include "tests/support/SystemTexts.h"

namespace vesmar::testing {

// The C library's text for EFBIG.
std::u16string FileTooLargeText() { return u"File too large"; }

}  // namespace vesmar::testing
