/*
 * Checks the escaping of label text for a chart query. NeedsPercentEscape says which UTF-8 bytes
 * must become %xx. EscapeChartText turns UTF-16 text into UTF-8, escapes it with lowercase hex
 * into a fixed buffer ending in NUL, and reports the length it needs including the NUL. It passes
 * '%' through as it is, and text whose escaped form exceeds 1023 units fails without touching the
 * buffer.
 */
#include "report/ChartLabel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vesmar {
namespace {

using Buffer = std::array<char16_t, kChartTextBufferUnits>;

// The buffer's text up to its first NUL, as the renderer reads it.
std::u16string TextOf(const Buffer& buffer) { return std::u16string(buffer.data()); }

TEST(NeedsPercentEscape, LeavesExactlySeventyThreeSafeBytes) {
    const std::string safe =
        "!'()*-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
    // The 52 letters, 10 digits and the 11 marks !'()*-./:_~ make 73.
    int safeCount = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const bool expectSafe = safe.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(NeedsPercentEscape(static_cast<unsigned char>(byte)), !expectSafe) << byte;
        safeCount += NeedsPercentEscape(static_cast<unsigned char>(byte)) ? 0 : 1;
    }
    EXPECT_EQ(safeCount, 73);
    // NeedsPercentEscape calls '%' unsafe, yet EscapeChartText leaves it bare. This matches the
    // parser's rule that a '%' without hex digits is literal.
    EXPECT_TRUE(NeedsPercentEscape('%'));
}

struct EscapeCase {
    std::u16string text;
    std::u16string escaped;
};

TEST(EscapeChartText, EscapesUtf8BytesWithLowerCaseHex) {
    const EscapeCase cases[] = {
        {u"a b", u"a%20b"},
        {u"x|y", u"x%7cy"},
        {u"100%", u"100%"},
        {u"\u00e9", u"%c3%a9"},
        {u"\uac00", u"%ea%b0%80"},
        {u"\t", u"%09"},
        {u"\n", u"%0a"},
        {u"(3 min)", u"(3%20min)"},
        {u"a,b&c+d", u"a%2cb%26c%2bd"},
        {u"notepad.exe(3 min)", u"notepad.exe(3%20min)"},
        {u"\U0001F600", u"%f0%9f%98%80"},
        // Safe bytes and '%' only: unchanged.
        {u"Az09!'()*-./:_~%", u"Az09!'()*-./:_~%"},
        // Unpaired surrogates are taken as U+FFFD.
        {std::u16string(1, u'\xd800') + u"x", u"%ef%bf%bdx"},
        {u"x" + std::u16string(1, u'\xdc00'), u"x%ef%bf%bd"},
    };
    for (const auto& c : cases) {
        Buffer buffer{};
        std::uint32_t length = 0;
        ASSERT_TRUE(EscapeChartText(c.text, buffer, &length));
        EXPECT_EQ(TextOf(buffer), c.escaped);
        // The length counts the closing NUL: "a b" escapes to 5 units and reports 6.
        EXPECT_EQ(length, c.escaped.size() + 1);
    }
}

TEST(EscapeChartText, EmptyTextGivesEmptyResultAndLengthOne) {
    Buffer buffer;
    buffer.fill(u'?');
    std::uint32_t length = 0;
    EXPECT_TRUE(EscapeChartText(u"", buffer, &length));
    // Only the first unit is checked, and the '?' fill shows that it was written.
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(length, 1u);
}

struct LimitCase {
    std::u16string text;
    bool fits;
    std::uint32_t length;
};

TEST(EscapeChartText, FitsUpTo1023CharactersAndFailsWholeBeyond) {
    const std::u16string hangul = u"\uac00";  // nine characters once escaped
    auto repeat = [](const std::u16string& unit, int times) {
        std::u16string text;
        for (int i = 0; i < times; ++i) text += unit;
        return text;
    };
    const LimitCase cases[] = {
        {repeat(u"a", 1023), true, 1024},
        {repeat(u"a", 1024), false, 1025},
        {repeat(u"a", 1020) + u" ", true, 1024},   // an escape ending at 1023
        {repeat(u"a", 1021) + u" ", false, 1025},  // an escape that would end at 1024
        {u" " + repeat(u"a", 1021), false, 1025},  // limit passed by the last byte
        {repeat(u" ", 400), false, 1201},          // passed early, length still counted
        {repeat(hangul, 113), true, 1018},
        {repeat(hangul, 114), false, 1027},
        {repeat(u"\u00e9", 170), true, 1021},
        {repeat(u"\U0001F600", 85), true, 1021},
        {repeat(u"\U0001F600", 86), false, 1033},
        // A UTF-8 form of well over 2084 bytes.
        {repeat(hangul, 1000), false, 9001},
    };
    for (const auto& c : cases) {
        Buffer buffer;
        buffer.fill(u'?');
        std::uint32_t length = 0;
        EXPECT_EQ(EscapeChartText(c.text, buffer, &length), c.fits) << c.text.size();
        EXPECT_EQ(length, c.length) << c.text.size();
        if (c.fits) {
            EXPECT_EQ(TextOf(buffer).size(), c.length - 1);
        } else {
            // A text that does not fit leaves the buffer untouched.
            for (char16_t unit : buffer) ASSERT_EQ(unit, u'?');
        }
    }
}

TEST(EscapeChartText, LengthIsOptionalAndTextEndsAtNul) {
    Buffer buffer{};
    // The explicit length keeps the embedded NUL in the input. That NUL ends the escaped text, so
    // "c d" is not part of what the renderer reads.
    EXPECT_TRUE(EscapeChartText(std::u16string(u"a b\0c d", 7), buffer));
    EXPECT_EQ(TextOf(buffer), u"a%20b");
}

}  // namespace
}  // namespace vesmar
