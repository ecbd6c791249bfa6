#include "cli/SafeText.h"

#include <algorithm>
#include <array>

namespace vesmar {
namespace {

bool IsTerminalControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return a == Lower(b); });
}

}  // namespace

std::u16string TerminalText(std::u16string_view text) {
    std::u16string safe(text);
    std::replace_if(safe.begin(), safe.end(), IsTerminalControl, u' ');
    return safe;
}

std::u16string SpreadsheetText(std::u16string_view field) {
    constexpr std::u16string_view kFormulaStarts = u"=+-@\t\r";
    if (field.empty() || kFormulaStarts.find(field.front()) == std::u16string_view::npos) {
        return std::u16string(field);
    }
    return u'\'' + std::u16string(field);
}

bool IsAcceptedChartService(std::string_view url) {
    constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "vesmar://"};
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    return plain && std::any_of(kSchemes.begin(), kSchemes.end(), [url](std::string_view scheme) {
               return StartsWithNoCase(url, scheme) && url.size() > scheme.size();
           });
}

}  // namespace vesmar
