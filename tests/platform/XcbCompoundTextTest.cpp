#include "platform/x11/XcbCompoundText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

namespace vesmar {
namespace {

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::u16string text;
};

void ExpectDecoded(std::initializer_list<DecodeCase> cases) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeCompoundText(c.bytes), c.text);
    }
}

TEST(XcbCompoundTextTest, Decodes) {
    ExpectDecoded({
        {"ASCII", "Terminal", u"Terminal"},
        {"Latin-1 right half", "Caf\xE9 na\xEFve", u"Caf\u00E9 na\u00EFve"},
        {"tab and newline", "a\tb\nc", u"a\tb\nc"},
        {"explicit ASCII and Latin-1", "\x1B(B\x1B-Aa\xE9", u"a\u00E9"},
        {"UTF-8 segment", "x\x1B%G\xED\x95\x9C\xF0\x9F\x99\x82\x1B%@y", u"x\uD55C\U0001F642y"},
        {"unterminated UTF-8 segment", "\x1B%G\xED\x95\x9C", u"\uD55C"},
        {"invalid UTF-8 in segment", "\x1B%G\xFF\x1B%@", u"\uFFFD"},
        {"extended segment in UTF-8", "\x1B%/1\x80\x88utf-8\x02\xC3\xA9", u"\u00E9"},
        {"extended segment, other set", "\x1B%/1\x80\x88koi8-r\x02\xC1x", u"\uFFFDx"},
        {"extended segment longer than the text",
         "\x1B%/1\x81\x80utf-8\x02"
         "ab",
         u"ab"},
        {"Latin-2 right half",
         "\x1B-B\xA3"
         "a",
         u"\u0141a"},
        {"two-byte set in GL", "\x1B$(B\x30\x21\x30\x22 \x1B(Bok", u"\u4E9C\u5516 ok"},
        {"direction marks skipped",
         "\x9B"
         "1]abc\x9B]",
         u"abc"},
        {"C1 control",
         "a\x85"
         "b",
         u"a\uFFFDb"},
        {"truncated escape", "ab\x1B$", u"ab"},
        {"lone escape", "\x1B", u""},
    });
}

// The national sets, each in both halves. The GL forms are what xterm wrote in a UTF-8 locale
// (read back with xprop); the GR forms are the EUC bytes of the same text (Python's codecs).
TEST(XcbCompoundTextTest, DecodesNationalSets) {
    ExpectDecoded({
        {"KS C 5601 in GL", "\x1B$(CGQ1[\x1B(B \x1B$(CC\"", u"\uD55C\uAE00 \uCC3D"},
        {"KS C 5601 in GR", "\x1B$)C\xC7\xD1\xB1\xDB \xC3\xA2", u"\uD55C\uAE00 \uCC3D"},
        {"GB 2312 in GL", "\x1B$(AVPND\x1B(B \x1B$(A40?Z", u"\u4E2D\u6587 \u7A97\u53E3"},
        {"GB 2312 in GR", "\x1B$)A\xD6\xD0\xCE\xC4 \xB4\xB0\xBF\xDA", u"\u4E2D\u6587 \u7A97\u53E3"},
        {"JIS X 0208 in GL", "\x1B$(BF|K\\8l\x1B(B", u"\u65E5\u672C\u8A9E"},
        {"JIS X 0208, short form", "\x1B$BF|K\\8l\x1B(B!", u"\u65E5\u672C\u8A9E!"},
        {"JIS X 0208 in GR", "\x1B$)B\xA5\xA6\xA5\xA3\xA5\xF3\xA5\xC9\xA5\xA6",
         u"\u30A6\u30A3\u30F3\u30C9\u30A6"},
        {"JIS X 0212", "\x1B$(D\x30\x21", u"\u4E02"},
        {"the same bytes in three sets", "\x1B$(C0!\x1B$(B0!\x1B$(A0!", u"\uAC00\u4E9C\u554A"},
        {"JIS X 0201 roman", "\x1B(Ja\\~", u"a\u00A5\u203E"},
        {"JIS X 0201 katakana in GR", "\x1B)I\xB6\xC5", u"\uFF76\uFF85"},
        {"JIS X 0201 katakana in GL", "\x1B(I6E", u"\uFF76\uFF85"},
        {"ASCII in GR", "\x1B)B\xC1\xE2", u"Ab"},
        {"what xterm writes for a mixed title",
         "\x1B$(CGQ1[\x1B(B \x1B$(CC\"\x1B(B \x1B$(BCfJ8\x1B(B \x1B$(BF|K\\8l\x1B(B "
         "\x1B)I\xB6\xC5 \x1B-B\xA3\x1B-A\xF3"
         "d\x1B-B\xBC \x1B-L\xBF\xE0\xD8\xD2\xD5\xE2",
         u"\uD55C\uAE00 \uCC3D \u4E2D\u6587 \u65E5\u672C\u8A9E \uFF76\uFF85 "
         u"\u0141\u00F3d\u017A \u041F\u0440\u0438\u0432\u0435\u0442"},
    });
}

TEST(XcbCompoundTextTest, DecodesRightHalves) {
    const struct {
        char final;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {'A', "\xE9\xA0", u"\u00E9\u00A0"}, {'B', "\xA3\xF3\xBC", u"\u0141\u00F3\u017A"},
        {'C', "\xA1", u"\u0126"},           {'D', "\xC0\xAA", u"\u0100\u0112"},
        {'F', "\xC3\xE5", u"\u0393\u03B5"}, {'G', "\xE5\xD1", u"\u0645\u0631"},
        {'H', "\xF9\xEC", u"\u05E9\u05DC"}, {'L', "\xBF\xE0", u"\u041F\u0440"},
        {'M', "\xDD\xFE", u"\u0130\u015F"}, {'T', "\xA1", u"\u0E01"},
        {'V', "\xAF", u"\u014A"},           {'Y', "\xC0", u"\u0104"},
        {'_', "\xA1", u"\u1E02"},           {'b', "\xA4", u"\u20AC"},
        {'f', "\xAA", u"\u0218"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.final));
        EXPECT_EQ(DecodeCompoundText("\x1B-" + std::string(1, c.final) + c.bytes + "ok"),
                  c.text + u"ok");
    }
}

TEST(XcbCompoundTextTest, UnreadableCharactersBecomeReplacements) {
    ExpectDecoded({
        {"unassigned KS C 5601 code", "\x1B$)C\xC7\xD1\xAF\xA1\xB1\xDB", u"\uD55C\uFFFD\uAE00"},
        {"unassigned ISO 8859-3 code", "\x1B-C\xA5\xA1", u"\uFFFD\u0126"},
        {"first byte without its second", "\x1B$(CGQ1\x1B(Ba", u"\uD55C\uFFFDa"},
        {"first byte, then a space", "\x1B$)C\xC7 a", u"\uFFFD a"},
        {"two-byte set cut off", "\x1B$)C\xC7\xD1\xC7", u"\uD55C\uFFFD"},
        {"0xA0 in a 94-character set", "\x1B$)C\xA0\xC7\xD1", u"\uFFFD\uD55C"},
        {"katakana past its range", "\x1B)I\xE0", u"\uFFFD"},
        {"unknown 94x94 set", "\x1B$(E\x30\x21\x1B(Bx", u"\uFFFDx"},
        {"the 1978 JIS table", "\x1B$(@\x30\x21\x30\x21", u"\uFFFD\uFFFD"},
        {"unknown right half", "\x1B-Z\xA1\xA2", u"\uFFFD\uFFFD"},
        {"unknown 94 set in GL", "\x1B(Zab c", u"\uFFFD\uFFFD \uFFFD"},
    });
}

// Arbitrary bytes, heavy in escapes and two-byte sets, never give more units than bytes.
TEST(XcbCompoundTextTest, GarbageStaysBounded) {
    std::mt19937 random(8);
    const std::string pieces[] = {"\x1B$(C", "\x1B$)A", "\x1B$B",   "\x1B-L", "\x1B)I", "\x1B%G",
                                  "\x1B%/1", "\x9B",    "\xC7\xD1", "\xFF",   "GQ",     "\x1B"};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            if (random() % 2) {
                bytes += pieces[random() % std::size(pieces)];
            } else {
                bytes.push_back(static_cast<char>(random() % 256));
            }
        }
        EXPECT_LE(DecodeCompoundText(bytes).size(), bytes.size());
    }
}

}  // namespace
}  // namespace vesmar
