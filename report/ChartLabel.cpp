#include "report/ChartLabel.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/TextConversion.h"

namespace vesmar {

bool NeedsPercentEscape(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return false;
    if (byte >= 'a' && byte <= 'z') return false;
    // Hyphen, full stop, slash, the digits and the colon.
    if (byte >= 0x2D && byte <= 0x3A) return false;
    // Apostrophe, the parentheses and the asterisk.
    if (byte >= 0x27 && byte <= 0x2A) return false;
    return byte != '!' && byte != '_' && byte != '~';
}

bool EscapeChartText(std::u16string_view text, std::span<char16_t, kChartTextBufferUnits> buffer,
                     std::uint32_t* length) {
    text = text.substr(0, text.find(u'\0'));
    if (text.empty()) {
        buffer[0] = u'\0';
        if (length) *length = 1;
        return true;
    }

    static constexpr char kHexDigits[] = "0123456789abcdef";
    const std::string utf8 = ToUtf8(text);
    // Built aside so that a label that does not fit leaves the caller's buffer as it was.
    std::array<char16_t, kChartTextBufferUnits> escaped;
    std::size_t escapedLength = 0;  // grows past the buffer to tell the full length
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (!NeedsPercentEscape(byte) || byte == '%') {
            if (escapedLength < escaped.size()) escaped[escapedLength] = byte;
            escapedLength += 1;
        } else {
            if (escapedLength + 3 <= escaped.size()) {
                escaped[escapedLength] = u'%';
                escaped[escapedLength + 1] = kHexDigits[byte >> 4];
                escaped[escapedLength + 2] = kHexDigits[byte & 0x0F];
            }
            escapedLength += 3;
        }
    }

    // At most nine characters per UTF-16 unit: no caption or file name comes near 32 bits.
    if (length) *length = static_cast<std::uint32_t>(escapedLength + 1);
    if (escapedLength + 1 > buffer.size()) return false;
    std::copy_n(escaped.begin(), escapedLength, buffer.begin());
    buffer[escapedLength] = u'\0';
    return true;
}

}  // namespace vesmar
