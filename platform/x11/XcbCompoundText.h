// Decoding of COMPOUND_TEXT, the ISO 2022 text type that older X clients use for WM_NAME.
// Understood: ASCII and the Latin-1 right half (the initial state), UTF-8 segments (ESC % G,
// and extended segments named "utf-8" or "iso8859-1"). Text in any other character set
// becomes U+FFFD, one per character.
#pragma once

#include <string>
#include <string_view>

namespace vesmar {

std::u16string DecodeCompoundText(std::string_view bytes);

}  // namespace vesmar
