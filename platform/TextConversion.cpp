#include "platform/TextConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/WindowSystem.h"

namespace vesmar {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the UTF-8 bytes of cp at out and returns the position after them.
char* WriteUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out(text.size() * kUtf8BytesPerUnit, '\0');
    out.resize(static_cast<std::size_t>(ToUtf8Into(text, out.data()) - out.data()));
    return out;
}

char* ToUtf8Into(std::u16string_view text, char* out) {
    const char16_t* unit = text.data();
    const char16_t* const end = unit + text.size();
    constexpr std::uint64_t kNonAscii = 0xFF80FF80FF80FF80u;
    while (unit != end) {
        // Runs of ASCII go eight units at a time.
        while (end - unit >= 8) {
            std::uint64_t first, second;
            std::memcpy(&first, unit, sizeof first);
            std::memcpy(&second, unit + 4, sizeof second);
            if (((first | second) & kNonAscii) != 0) break;
            for (int k = 0; k < 8; ++k) out[k] = static_cast<char>(unit[k]);
            out += 8;
            unit += 8;
        }
        if (unit == end) break;
        const char16_t u = *unit++;
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (IsHighSurrogate(u) && unit != end && IsLowSurrogate(*unit)) {
            out = WriteUtf8(out,
                            0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*unit) - 0xDC00));
            ++unit;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            out = WriteUtf8(out, kReplacement);
        } else {
            out = WriteUtf8(out, u);
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= text.size()) {
                good = false;
                break;
            }
            unsigned char c = static_cast<unsigned char>(text[j]);
            unsigned char min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
            if (c < min || c > max) {
                good = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // A malformed sequence is replaced as a whole up to the first byte that does not fit,
        // which then starts over.
        AppendUtf16(out, good ? cp : kReplacement);
        i = j;
    }
    return out;
}

std::u16string FromLatin1(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::u16string CaptionFromUtf8(std::string_view utf8) {
    // A unit takes at most three bytes (a four-byte sequence gives two units, a malformed byte
    // one), so the first kMaxCaptionUnits units come from at most three times that many bytes;
    // a sequence that begins there ends within three more.
    constexpr std::size_t kCaptionBytes = kMaxCaptionUnits * 3 + 3;
    return CutCaption(FromUtf8(utf8.substr(0, kCaptionBytes)));
}

std::u16string CutCaption(std::u16string caption) {
    if (caption.size() > kMaxCaptionUnits) caption.resize(kMaxCaptionUnits);
    return caption;
}

}  // namespace vesmar
