#include "platform/x11/XcbCompoundText.h"

#include <algorithm>
#include <cstdint>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCsi = 0x9B;
constexpr unsigned char kStx = 0x02;
constexpr char16_t kReplacement = 0xFFFD;

// What the bytes of one half (GL 0x20-0x7F, GR 0xA0-0xFF) currently stand for.
enum class Charset : std::uint8_t {
    kAscii,          // GL's initial set
    kLatin1Right,    // GR's initial set
    kUnknownSingle,  // another set of one byte per character
    kUnknownDouble   // another set of two bytes per character
};

bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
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
                Graphic(m_gl, 0);
            } else if (b < 0xA0) {
                m_out.push_back(kReplacement);  // C1 controls have no place in text
                ++m_pos;
            } else {
                Graphic(m_gr, 0x80);
            }
        }
        return std::move(m_out);
    }

  private:
    unsigned char Byte(std::size_t i) const { return static_cast<unsigned char>(m_bytes[i]); }

    // offset is 0 for GL and 0x80 for GR; both sets keep their byte values as code points.
    void Graphic(Charset set, unsigned char offset) {
        const unsigned char b = Byte(m_pos++);
        switch (set) {
            case Charset::kAscii:
            case Charset::kLatin1Right:
                m_out.push_back(b);
                break;
            case Charset::kUnknownSingle:
                m_out.push_back(b == 0x20 ? u' ' : kReplacement);
                break;
            case Charset::kUnknownDouble:
                if (b == 0x20) {
                    m_out.push_back(u' ');
                    break;
                }
                m_out.push_back(kReplacement);
                if (m_pos < m_bytes.size() && Byte(m_pos) > 0x20 + offset &&
                    Byte(m_pos) < 0x7F + offset) {
                    ++m_pos;  // the second byte of the same character
                }
                break;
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
            m_gl = final == 'B' ? Charset::kAscii : Charset::kUnknownSingle;
        } else if (inter == "-") {
            m_gr = final == 'A' ? Charset::kLatin1Right : Charset::kUnknownSingle;
        } else if (inter == ")") {
            m_gr = Charset::kUnknownSingle;
        } else if (inter == "$(" || inter == "$)") {
            (inter[1] == '(' ? m_gl : m_gr) = Charset::kUnknownDouble;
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
        if (EqualsIgnoringCase(name, "utf-8")) {
            m_out += FromUtf8(data);
        } else if (EqualsIgnoringCase(name, "iso8859-1")) {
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
