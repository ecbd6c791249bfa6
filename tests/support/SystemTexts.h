// The system's own words that storage messages quote, for the tests that run on each system.
#pragma once

#include <string>

namespace vesmar::testing {

// What the system says of a file too large to read.
std::u16string FileTooLargeText();

}  // namespace vesmar::testing
