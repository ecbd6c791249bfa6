#include "platform/x11/XcbCompoundText.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCsi = 0x9B;
constexpr unsigned char kStx = 0x02;
constexpr char16_t kReplacement = 0xFFFD;

// What the bytes of one half (GL 0x20-0x7F, GR 0xA0-0xFF) currently stand for. The sets that
// glibc's iconv knows are read through it, each in the 8-bit form iconv expects (EUC for the
// two-byte sets, the full ISO 8859 table for the right halves).
enum class Charset : std::uint8_t {
    kAscii,          // GL's initial set, also allowed in GR
    kLatin1Right,    // GR's initial set
    kJisRoman,       // JIS X 0201 left half: ASCII with a yen sign and an overline
    kJisKatakana,    // JIS X 0201 right half: half-width katakana
    kUnknownSingle,  // another set of one byte per character
    kUnknownDouble,  // another set of two bytes per character
    // Through iconv, one byte per character (96-character right halves).
    kIso8859_2,
    kIso8859_3,
    kIso8859_4,
    kIso8859_5,
    kIso8859_6,
    kIso8859_7,
    kIso8859_8,
    kIso8859_9,
    kIso8859_10,
    kIso8859_11,
    kIso8859_13,
    kIso8859_14,
    kIso8859_15,
    kIso8859_16,
    // Through iconv, two bytes per character (94x94 sets).
    kGb2312,
    kJisX0208,
    kJisX0212,
    kKsc5601,
    kCount
};

constexpr Charset kFirstConverted = Charset::kIso8859_2;
constexpr Charset kFirstDouble = Charset::kGb2312;
constexpr std::size_t kConvertedCount =
    static_cast<std::size_t>(Charset::kCount) - static_cast<std::size_t>(kFirstConverted);

// iconv's name for each converted set, in the order of the enumeration.
constexpr std::array<const char*, kConvertedCount> kCodecs = {
    "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",
    "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14",
    "ISO-8859-15", "ISO-8859-16", "EUC-CN",      "EUC-JP",      "EUC-JP",      "EUC-KR"};

bool IsConverted(Charset set) { return set >= kFirstConverted && set < Charset::kCount; }
bool IsDouble(Charset set) {
    return set == Charset::kUnknownDouble || (set >= kFirstDouble && set < Charset::kCount);
}

// A 96-character set designated with ESC - F, by its registered final byte.
Charset RightHalf(char final) {
    switch (final) {
        case 'A':
            return Charset::kLatin1Right;
        case 'B':
            return Charset::kIso8859_2;
        case 'C':
            return Charset::kIso8859_3;
        case 'D':
            return Charset::kIso8859_4;
        case 'F':
            return Charset::kIso8859_7;
        case 'G':
            return Charset::kIso8859_6;
        case 'H':
            return Charset::kIso8859_8;
        case 'L':
            return Charset::kIso8859_5;
        case 'M':
            return Charset::kIso8859_9;
        case 'T':
            return Charset::kIso8859_11;  // TIS 620 with the no-break space
        case 'V':
            return Charset::kIso8859_10;
        case 'Y':
            return Charset::kIso8859_13;
        case '_':
            return Charset::kIso8859_14;
        case 'b':
            return Charset::kIso8859_15;
        case 'f':
            return Charset::kIso8859_16;
        default:
            return Charset::kUnknownSingle;
    }
}

// A 94-character set designated with ESC ( F or ESC ) F.
Charset SingleSet(char final) {
    switch (final) {
        case 'B':
            return Charset::kAscii;
        case 'J':
            return Charset::kJisRoman;
        case 'I':
            return Charset::kJisKatakana;
        default:
            return Charset::kUnknownSingle;
    }
}

// A 94x94 set designated with ESC $ ( F, ESC $ ) F or the short ESC $ F.
Charset DoubleSet(char final) {
    switch (final) {
        case 'A':
            return Charset::kGb2312;
        case 'B':
            return Charset::kJisX0208;
        case 'C':
            return Charset::kKsc5601;
        case 'D':
            return Charset::kJisX0212;
        default:
            return Charset::kUnknownDouble;  // e.g. '@', the 1978 JIS table
    }
}

// iconv_open's failure value, and a marker for a codec not yet asked for.
const iconv_t kFailedCodec = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
const iconv_t kNoCodec = nullptr;

bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }

void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
    if (cp >= 0x110000 || (cp >= 0xD800 && cp < 0xE000)) {
        out.push_back(kReplacement);
    } else if (cp >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// The converters this thread has opened, kept for its later titles: opening one costs far more
// than a title's conversion. A descriptor is never used by two threads at once.
class CodecCache {
  public:
    CodecCache() { m_codecs.fill(kNoCodec); }
    ~CodecCache() {
        for (iconv_t cd : m_codecs) {
            if (cd != kNoCodec && cd != kFailedCodec) iconv_close(cd);
        }
    }
    CodecCache(const CodecCache&) = delete;
    CodecCache& operator=(const CodecCache&) = delete;

    // kFailedCodec when this system's iconv lacks the set.
    iconv_t Get(Charset set) {
        const auto index =
            static_cast<std::size_t>(set) - static_cast<std::size_t>(kFirstConverted);
        iconv_t& cd = m_codecs[index];
        if (cd == kNoCodec) cd = iconv_open("UTF-32LE", kCodecs[index]);
        return cd;
    }

  private:
    std::array<iconv_t, kConvertedCount> m_codecs;  // opened when first needed
};

iconv_t OpenCodec(Charset set) {
    thread_local CodecCache cache;
    return cache.Get(set);
}

class Decoder {
  public:
    explicit Decoder(std::string_view bytes) : m_bytes(bytes) {}

    std::u16string Run() {
        while (m_pos < m_bytes.size()) {
            const unsigned char b = Byte(m_pos);
            if (b == kEsc) {
                Escape();
            } else if (b == kCsi) {
                SkipControlSequence();
            } else if (b < 0x20 || b == 0x7F) {
                m_out.push_back(b);  // tab and newline are the controls the format allows
                ++m_pos;
            } else if (b < 0x80) {
                Graphic(m_gl, false);
            } else if (b < 0xA0) {
                m_out.push_back(kReplacement);  // C1 controls have no place in text
                ++m_pos;
            } else {
                Graphic(m_gr, true);
            }
        }
        return std::move(m_out);
    }

  private:
    unsigned char Byte(std::size_t i) const { return static_cast<unsigned char>(m_bytes[i]); }

    // The bytes from m_pos on that are graphic characters of the same half.
    std::size_t RunEnd(bool right, bool ninetySix) const {
        const unsigned char low = right ? (ninetySix ? 0xA0 : 0xA1) : 0x21;
        const unsigned char high = right ? (ninetySix ? 0xFF : 0xFE) : 0x7E;
        std::size_t end = m_pos;
        while (end < m_bytes.size() && Byte(end) >= low && Byte(end) <= high) ++end;
        return end;
    }

    void Graphic(Charset set, bool right) {
        const unsigned char b = Byte(m_pos);
        // In GL, 0x20 is the space whatever the set; in GR, 0xA0 and 0xFF belong only to the
        // 96-character sets.
        if (!right && b == 0x20) {
            m_out.push_back(u' ');
            ++m_pos;
            return;
        }
        const unsigned char low7 = b & 0x7F;
        const bool ninetySix = set == Charset::kLatin1Right ||
                               (IsConverted(set) && !IsDouble(set)) ||
                               (set == Charset::kUnknownSingle && right);
        if (right && !ninetySix && (b == 0xA0 || b == 0xFF)) {
            m_out.push_back(kReplacement);
            ++m_pos;
            return;
        }
        switch (set) {
            case Charset::kAscii:
                m_out.push_back(low7);
                ++m_pos;
                return;
            case Charset::kLatin1Right:
                m_out.push_back(static_cast<char16_t>(low7 | 0x80));
                ++m_pos;
                return;
            case Charset::kJisRoman:
                m_out.push_back(low7 == 0x5C ? u'\u00A5' : low7 == 0x7E ? u'\u203E' : low7);
                ++m_pos;
                return;
            case Charset::kJisKatakana:
                m_out.push_back(low7 <= 0x5F ? static_cast<char16_t>(0xFF61 + (low7 - 0x21))
                                             : kReplacement);
                ++m_pos;
                return;
            case Charset::kUnknownSingle:
                m_out.push_back(kReplacement);
                ++m_pos;
                return;
            default:
                break;
        }
        const std::size_t end = RunEnd(right, ninetySix);
        const std::size_t width = IsDouble(set) ? 2 : 1;
        const std::size_t whole = (end - m_pos) / width * width;
        if (whole == 0) {
            // A first byte without its second: one character that cannot be read.
            m_out.push_back(kReplacement);
            ++m_pos;
            return;
        }
        const std::string_view run = m_bytes.substr(m_pos, whole);
        m_pos += whole;
        if (set == Charset::kUnknownDouble) {
            m_out.append(whole / 2, kReplacement);
        } else {
            Convert(set, run);
        }
    }

    // One run of characters of a converted set, each byte with its high bit set as the 8-bit
    // codecs expect; a character iconv refuses becomes one U+FFFD.
    void Convert(Charset set, std::string_view run) {
        const bool supplementary = set == Charset::kJisX0212;
        const std::size_t width = IsDouble(set) ? 2 : 1;
        const std::size_t encodedWidth = width + (supplementary ? 1 : 0);
        std::string encoded;
        encoded.reserve(run.size() / width * encodedWidth);
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (supplementary && i % 2 == 0) encoded.push_back('\x8F');  // EUC-JP's third set
            encoded.push_back(static_cast<char>(static_cast<unsigned char>(run[i]) | 0x80));
        }

        const iconv_t cd = OpenCodec(set);
        if (cd == kFailedCodec) {
            m_out.append(run.size() / width, kReplacement);
            return;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = encoded.data();
        std::size_t inLeft = encoded.size();
        std::array<char, 1024> buffer;
        while (inLeft > 0) {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
            const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
            for (const char* p = buffer.data(); p + 4 <= out; p += 4) {
                const auto byte = [p](int i) {
                    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]));
                };
                AppendCodePoint(m_out, byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
            }
            if (error == E2BIG) continue;
            if (error != 0) {
                // EILSEQ or EINVAL: iconv stopped at the start of a character it cannot read.
                m_out.push_back(kReplacement);
                const std::size_t skip = std::min(inLeft, encodedWidth);
                in += skip;
                inLeft -= skip;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

    // ESC, intermediates 0x20-0x2F, a final byte 0x30-0x7E.
    void Escape() {
        std::size_t i = m_pos + 1;
        while (i < m_bytes.size() && IsIntermediate(Byte(i))) ++i;
        if (i >= m_bytes.size()) {
            m_pos = m_bytes.size();  // a truncated sequence ends the text
            return;
        }
        const std::string_view inter = m_bytes.substr(m_pos + 1, i - m_pos - 1);
        const char final = m_bytes[i];
        m_pos = i + 1;

        if (inter == "(") {
            m_gl = SingleSet(final);
        } else if (inter == ")") {
            m_gr = SingleSet(final);
        } else if (inter == "-") {
            m_gr = RightHalf(final);
        } else if (inter == "$(" || inter == "$)") {
            (inter[1] == '(' ? m_gl : m_gr) = DoubleSet(final);
        } else if (inter == "$" && final >= '@' && final <= 'B') {
            m_gl = DoubleSet(final);  // the older short form, always into GL
        } else if (inter == "%" && final == 'G') {
            Utf8Segment();
        } else if (inter == "%/" && final >= '0' && final <= '4') {
            ExtendedSegment();
        }
        // Anything else (directionality, unknown designations) changes nothing shown.
    }

    // UTF-8 up to ESC % @ or the end.
    void Utf8Segment() {
        const std::size_t end = std::min(m_bytes.find("\x1B%@", m_pos), m_bytes.size());
        m_out += FromUtf8(m_bytes.substr(m_pos, end - m_pos));
        m_pos = end == m_bytes.size() ? end : end + 3;
    }

    // M L (length, 7 bits each), the encoding name, STX, then the data.
    void ExtendedSegment() {
        if (m_pos + 2 > m_bytes.size() || Byte(m_pos) < 0x80 || Byte(m_pos + 1) < 0x80) {
            m_pos = m_bytes.size();
            return;
        }
        const std::size_t length = (Byte(m_pos) - 0x80u) * 128u + (Byte(m_pos + 1) - 0x80u);
        const std::string_view segment =
            m_bytes.substr(m_pos + 2, std::min(length, m_bytes.size() - m_pos - 2));
        m_pos += 2 + segment.size();

        const std::size_t stx = segment.find(char(kStx));
        if (stx == std::string_view::npos) {
            m_out.push_back(kReplacement);
            return;
        }
        const std::string_view name = segment.substr(0, stx), data = segment.substr(stx + 1);
        if (EqualsIgnoringAsciiCase(name, "utf-8")) {
            m_out += FromUtf8(data);
        } else if (EqualsIgnoringAsciiCase(name, "iso8859-1")) {
            m_out += FromLatin1(data);
        } else {
            m_out.push_back(kReplacement);
        }
    }

    // CSI, parameters 0x30-0x3F, intermediates, a final byte 0x40-0x7E; only direction marks.
    void SkipControlSequence() {
        ++m_pos;
        while (m_pos < m_bytes.size() && Byte(m_pos) >= 0x20 && Byte(m_pos) <= 0x3F) ++m_pos;
        if (m_pos < m_bytes.size()) ++m_pos;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    Charset m_gl = Charset::kAscii;
    Charset m_gr = Charset::kLatin1Right;
    std::u16string m_out;
};

}  // namespace

std::u16string DecodeCompoundText(std::string_view bytes) { return Decoder(bytes).Run(); }

}  // namespace vesmar
