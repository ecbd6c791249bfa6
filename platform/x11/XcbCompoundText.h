// Decoding of COMPOUND_TEXT, the ISO 2022 text type that older X clients use for WM_NAME.
// Understood: ASCII and the Latin-1 right half (the initial state); the ISO 8859 right halves
// (ESC - F); JIS X 0201 (ESC ( J, ESC ) I); GB 2312, JIS X 0208, JIS X 0212 and KS C 5601
// (ESC $ ( F, ESC $ ) F, ESC $ F) in either half; UTF-8 segments (ESC % G, and extended segments
// named "utf-8" or "iso8859-1"). The national sets are read through iconv. A character that
// cannot be read, or one of any other character set, becomes one U+FFFD; the output has at most
// one unit per input byte.
#pragma once

#include <string>
#include <string_view>

namespace vesmar {

std::u16string DecodeCompoundText(std::string_view bytes);

}  // namespace vesmar
