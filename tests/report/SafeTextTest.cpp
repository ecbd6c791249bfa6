// The text vesmar-report writes where it would do harm as recorded: terminal controls and
// direction overrides in text output, formula starts in CSV cells, and the chart service URLs
// that may go into the page.
#include "cli/SafeText.h"

#include <gtest/gtest.h>

namespace vesmar {
namespace {

// Every C0 control, DEL, each C1 control from U+0080 to U+009F, the embeddings and overrides
// U+202A to U+202E and the isolates U+2066 to U+2069 turn into one space each, so an escape
// sequence loses its ESC and the rest shows as plain text; the empty string stays empty.
TEST(TerminalText, ReplacesControlsAndDirectionOverridesWithASpace) {
    const struct {
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {u"plain caption", u"plain caption"},
        {u"tab\tnew\nline\rbell\a esc\x1b[2J del\x7f", u"tab new line bell  esc [2J del "},
        {u"\u0080 c1 \u0085 nel \u009b31m csi \u009f", u"  c1   nel  31m csi  "},
        {u"\u202a\u202b\u202c\u202d\u202e evil.exe", u"      evil.exe"},
        {u"\u2066\u2067\u2068\u2069 isolates", u"     isolates"},
        // Their neighbours are ordinary text and stay.
        {u"\u00a0nbsp \u00e9 \u2029 \u206a \u200f \uac00",
         u"\u00a0nbsp \u00e9 \u2029 \u206a \u200f \uac00"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText(c.text), c.shown);
    }
}

// A quote goes in front only when the first character is '=', '+', '-', '@', a tab or a carriage
// return; a leading space, a leading quote, a full-width equals sign or an '=' later in the field
// leaves the text as it is.
TEST(SpreadsheetText, PutsAQuoteBeforeAFormulaStart) {
    const struct {
        std::u16string field;
        std::u16string written;
    } cases[] = {
        {u"=HYPERLINK(\"http://x\",\"y\")", u"'=HYPERLINK(\"http://x\",\"y\")"},
        {u"+1+1", u"'+1+1"},
        {u"-2+3", u"'-2+3"},
        {u"@SUM(1)", u"'@SUM(1)"},
        {u"\tcmd", u"'\tcmd"},
        {u"\rcmd", u"'\rcmd"},
        {u"a=b", u"a=b"},
        {u" =1", u" =1"},
        {u"'quoted", u"'quoted"},
        {u"\uff1d full-width", u"\uff1d full-width"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpreadsheetText(c.field), c.written);
    }
}

// Accepted here: http, https and vesmar in any letter case, followed by "//" and at least one more
// character. Rejected: other schemes, a missing scheme, a missing "//", nothing after it, a
// leading space, and any space or line break inside.
TEST(IsAcceptedChartService, TakesWebAndVesmarUrlsOnly) {
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://charts.example/", true},
        {"http://127.0.0.1:8080/chart", true},
        {"vesmar://charts", true},
        {"HTTPS://Charts.Example", true},
        {"https://a.example/?q=\"><script>alert(1)</script>", true},  // escaped when written
        {"javascript:alert(1)", false},
        {"JavaScript://%0aalert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"file:///etc/passwd", false},
        {"\"><script>alert(1)</script>", false},
        {"//charts.example", false},
        {"https:charts.example", false},
        {"https://", false},
        {" https://charts.example", false},
        {"https://charts.example/a b", false},
        {"https://charts.example/\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The URL is streamed with a failure so the failing case is named.
        EXPECT_EQ(IsAcceptedChartService(c.url), c.accepted) << c.url;
    }
}

}  // namespace
}  // namespace vesmar
