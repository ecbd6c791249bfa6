// UTF-16 <-> UTF-8 and Latin-1 conversions used wherever text leaves or enters the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesmar {

// Unpaired surrogates become U+FFFD (EF BF BD).
std::string ToUtf8(std::u16string_view text);

// The bytes ToUtf8 gives, written at out, which must have room for kUtf8BytesPerUnit bytes per
// unit of text; returns the end of what was written. One pass, for a writer that reuses out.
inline constexpr std::size_t kUtf8BytesPerUnit = 3;
char* ToUtf8Into(std::u16string_view text, char* out);

// Malformed sequences (bad lead or continuation bytes, overlong forms, surrogates, values past
// U+10FFFF, truncated sequences) each become one U+FFFD.
std::u16string FromUtf8(std::string_view text);

std::u16string FromLatin1(std::string_view text);

// Whether a and b are equal when ASCII letters are compared without case (names of character
// sets, host names, program and desktop names); other bytes compare as they are.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace vesmar
