// UTF-16 <-> UTF-8 and Latin-1 conversions used wherever text leaves or enters the program.
#pragma once

#include <string>
#include <string_view>

namespace vesmar {

// Unpaired surrogates become U+FFFD (EF BF BD).
std::string ToUtf8(std::u16string_view text);

// Malformed sequences (bad lead or continuation bytes, overlong forms, surrogates, values past
// U+10FFFF, truncated sequences) each become one U+FFFD.
std::u16string FromUtf8(std::string_view text);

std::u16string FromLatin1(std::string_view text);

}  // namespace vesmar
