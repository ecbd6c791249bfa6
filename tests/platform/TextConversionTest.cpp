#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace vesmar {
namespace {

TEST(TextConversion, Utf16ToUtf8) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"", ""},
        {u"notepad.exe", "notepad.exe"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\uAC00", "\xEA\xB0\x80"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},  // lone high surrogate
        {std::u16string(1, char16_t(0xDE00)) + u"a",
         "\xEF\xBF\xBD"
         "a"},  // lone low surrogate
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        // Runs of ASCII around other text, of lengths that do and do not fill groups of four.
        {u"abcdefg\u00E9hijk\U0001F600lmnopqrs\u007F\u0080",
         "abcdefg\xC3\xA9hijk\xF0\x9F\x98\x80lmnopqrs\x7F\xC2\x80"},
        {u"abcd\xD800" + std::u16string(u"efgh"),
         "abcd\xEF\xBF\xBD"
         "efgh"},
        // Groups of eight broken by one unit at each place, and a pair cut by the end.
        {u"abcdefgh\u00E9bcdefghi",
         "abcdefgh\xC3\xA9"
         "bcdefghi"},
        {u"abcdefg\u00E9", "abcdefg\xC3\xA9"},
        {u"abcdefghijklmno" + std::u16string(1, char16_t(0xD83D)), "abcdefghijklmno\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(c.in), c.out);
        // The one-pass writer gives the same bytes and stays within its room.
        std::string room(c.in.size() * kUtf8BytesPerUnit + 1, '#');
        const char* end = ToUtf8Into(c.in, room.data());
        EXPECT_EQ(std::string(static_cast<const char*>(room.data()), end), c.out);
        EXPECT_EQ(room.back(), '#');
    }
}

TEST(TextConversion, Utf8ToUtf16ReplacesEachMalformedSequence) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"", u""},
        {"Caf\xC3\xA9", u"Caf\u00E9"},
        {"\xEA\xB0\x80\xF0\x9F\x98\x80", u"\uAC00\U0001F600"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                                      // byte that never occurs
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong slash
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                            // cut short at the end
        {"\xE2\x82"
         "x",
         u"\uFFFDx"},  // cut short before ASCII
        {"\x80"
         "a",
         u"\uFFFDa"},  // stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.in), c.out) << c.in;
}

TEST(TextConversion, RoundTripOfValidText) {
    const std::u16string text = u"x|y (3 min) \u00E9\uAC00\U0001F600\uFFFF";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(TextConversion, Latin1MapsEveryByteToItsCodePoint) {
    EXPECT_EQ(FromLatin1("Caf\xE9 \xFF"), u"Caf\u00E9 \u00FF");
}

}  // namespace
}  // namespace vesmar
