/*
 * Builds an SVG document as UTF-8 text in m_svg. The constructor writes the XML header, the root
 * element and a white background. Number and Raw return the writer, so calls chain, and Text
 * escapes a caption for use in text or attributes. Finish closes the root and moves the text out,
 * which leaves m_svg moved from.
 */
#include "report/SvgWriter.h"

#include <charconv>
#include <cmath>

#include "platform/TextConversion.h"

namespace vesmar {

SvgWriter::SvgWriter(int width, int height) {
    m_svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    m_svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    Number(width).Raw("\" height=\"").Number(height).Raw("\" viewBox=\"0 0 ");
    Number(width).Raw(" ").Number(height).Raw("\">\n");
    Raw("<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n");
}

SvgWriter& SvgWriter::Number(double value) {
    // Very large or broken coordinates cannot come from the bounded layout; this keeps the
    // output well-formed all the same.
    if (!std::isfinite(value)) value = 0;
    char digits[64];
    // Two fixed decimals, e.g. 3.14159 gives "3.14"; a value too long for the buffer falls back to
    // "0".
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    if (error != std::errc{}) return Raw("0");
    std::string_view number(digits, static_cast<std::size_t>(end - digits));
    // "12.50" -> "12.5", "12.00" -> "12": shorter and the same number.
    while (number.ends_with('0')) number.remove_suffix(1);
    if (number.ends_with('.')) number.remove_suffix(1);
    if (number == "-0") number = "0";
    return Raw(number);
}

SvgWriter& SvgWriter::Text(std::u16string_view text) {
    // Escaping works on the UTF-8 bytes: every byte of a multi-byte character is 0x80 or above and
    // never matches the ASCII cases.
    for (char c : ToUtf8(text)) {
        switch (c) {
            case '&':
                m_svg += "&amp;";
                break;
            case '<':
                m_svg += "&lt;";
                break;
            case '>':
                m_svg += "&gt;";
                break;
            case '"':
                m_svg += "&quot;";
                break;
            case '\'':
                m_svg += "&apos;";
                break;
            default:
                m_svg += c;
        }
    }
    return *this;
}

std::string SvgWriter::Finish() {
    m_svg += "</svg>\n";
    return std::move(m_svg);
}

}  // namespace vesmar
