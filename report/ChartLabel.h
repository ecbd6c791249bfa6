// Percent-encoding of chart labels: the label's UTF-8 bytes, with every byte outside a fixed safe
// set written as "%xx", so that the label can stand in the query of a chart image URL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vesmar {

// The caller's output buffer: the longest escaped label is one unit shorter, for its NUL.
inline constexpr std::size_t kChartTextBufferUnits = 1024;

// True for the bytes that a label escapes. '%' is in this class but EscapeChartText still
// writes it unchanged.
bool NeedsPercentEscape(unsigned char byte);

// Writes the escaped form of text (up to its first NUL unit) and a NUL into buffer. Unpaired
// surrogates are encoded as U+FFFD. An escaped text of more than 1023 characters fails as a
// whole and leaves buffer untouched. length, when given, receives the escaped length plus one
// (also when it does not fit); it is 1 for an empty text.
bool EscapeChartText(std::u16string_view text, std::span<char16_t, kChartTextBufferUnits> buffer,
                     std::uint32_t* length = nullptr);

}  // namespace vesmar
