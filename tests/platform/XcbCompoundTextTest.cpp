#include "platform/x11/XcbCompoundText.h"

#include <gtest/gtest.h>

#include <string>

namespace vesmar {
namespace {

TEST(XcbCompoundTextTest, Decodes) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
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
         u"\uFFFDa"},
        {"two-byte set in GL", "\x1B$(B\x30\x21\x30\x22 \x1B(Bok", u"\uFFFD\uFFFD ok"},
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeCompoundText(c.bytes), c.text);
    }
}

}  // namespace
}  // namespace vesmar
