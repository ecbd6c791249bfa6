// Builds the text of an SVG image: numbers in a fixed, locale-free form and text XML-escaped.
#pragma once

#include <string>
#include <string_view>

namespace vesmar {

class SvgWriter {
  public:
    // Opens the image with its size in pixels and a white background.
    SvgWriter(int width, int height);

    SvgWriter& Raw(std::string_view text) {
        m_svg += text;
        return *this;
    }
    // A coordinate or length, with at most two decimals.
    SvgWriter& Number(double value);
    // Text content or an attribute value, escaped for XML.
    SvgWriter& Text(std::u16string_view text);

    // Closes the image and hands back its text; the writer is spent afterwards.
    std::string Finish();

  private:
    std::string m_svg;
};

}  // namespace vesmar
