#include "platform/kde/KWinReport.h"

#include <gtest/gtest.h>

#include <string>

namespace vesmar {
namespace {

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
constexpr char kUuid[] = "{f8e412a2-4377-4d62-b9b9-ff1b6b9c05fb}";

std::optional<KWinWindowReport> Parse(std::string_view caption, std::string_view pid = "42",
                                      std::string_view x11 = "0", std::string_view id = kUuid,
                                      std::string_view token = kToken) {
    std::string why;
    auto report = ParseKWinReport(kToken, KWinReportFields{token, caption, pid, x11, id}, why);
    if (!report) {
        EXPECT_FALSE(why.empty());
    }
    return report;
}

TEST(KWinReportTest, TakesAWellFormedReport) {
    const auto report = Parse("Ünïcødé 한글", "2964", "4194304");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->caption, u"Ünïcødé 한글");
    EXPECT_EQ(report->pid, 2964u);
    EXPECT_EQ(report->x11Window, 4194304u);
    EXPECT_NE(report->window, 0u);
}

TEST(KWinReportTest, SameInternalIdGivesSameWindow) {
    const auto first = Parse("one");
    const auto renamed = Parse("two");
    const auto other = Parse("one", "42", "0", "{00000000-0000-0000-0000-000000000001}");
    ASSERT_TRUE(first && renamed && other);
    EXPECT_EQ(first->window, renamed->window);
    EXPECT_NE(first->window, other->window);
}

TEST(KWinReportTest, NoActiveWindowIsWindowZero) {
    const auto report = Parse("", "0", "0", "");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->window, 0u);
    EXPECT_TRUE(report->caption.empty());
}

TEST(KWinReportTest, AnX11WindowWithoutInternalIdUsesItsXid) {
    const auto report = Parse("x", "0", "77", "");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->window, 77u);
    EXPECT_EQ(report->pid, 0u);
}

// A copy of the script left by an earlier run keeps calling with its own token.
TEST(KWinReportTest, IgnoresAnotherRunsToken) {
    const std::string longer = std::string(kToken) + "0";
    for (std::string_view token :
         {std::string_view("fedcba9876543210fedcba9876543210"), std::string_view(""),
          std::string_view(longer), std::string_view(kToken).substr(0, 31)}) {
        EXPECT_FALSE(Parse("stale", "1", "0", kUuid, token)) << token;
    }
    std::string why;
    EXPECT_FALSE(ParseKWinReport("", KWinReportFields{"", "x", "1", "0", kUuid}, why))
        << "an empty expected token accepts nothing";
}

TEST(KWinReportTest, RejectsMalformedNumbers) {
    struct Case {
        std::string_view pid;
        std::string_view x11;
    };
    for (const Case& c : {Case{"", "0"}, Case{"-1", "0"}, Case{"1.5", "0"}, Case{" 1", "0"},
                          Case{"0x10", "0"}, Case{"2147483648", "0"}, Case{"12345678901", "0"},
                          Case{"1", ""}, Case{"1", "4294967296"}, Case{"1", "1e3"}}) {
        EXPECT_FALSE(Parse("x", c.pid, c.x11)) << c.pid << " " << c.x11;
    }
    EXPECT_TRUE(Parse("x", "2147483647", "4294967295"));
}

TEST(KWinReportTest, RejectsAnOverlongInternalId) {
    EXPECT_FALSE(Parse("x", "1", "0", std::string(kMaxKWinInternalId + 1, 'a')));
    EXPECT_TRUE(Parse("x", "1", "0", std::string(kMaxKWinInternalId, 'a')));
}

TEST(KWinReportTest, HostileCaptions) {
    struct Case {
        std::string caption;
        std::u16string expected;
    };
    const std::string mebibyte(1 << 20, 'a');
    const Case cases[] = {
        {mebibyte, std::u16string(kMaxCaptionUnits, u'a')},
        {std::string("ab\xff\xfe"
                     "cd"),
         u"ab\uFFFD\uFFFDcd"},
        {std::string("\xe2\x82", 2), u"\uFFFD"},
        {std::string("tab\there\x1b[31m\n"), u"tab\there\x1b[31m\n"},
        {std::string("before\0after", 12), u"before"},
        // A character cut at the limit becomes neither half a pair nor a longer caption.
        {std::string(kMaxCaptionUnits - 1, 'a') + "\xf0\x9f\x98\x80",
         std::u16string(kMaxCaptionUnits - 1, u'a') + u"\xD83D"},
    };
    for (const Case& c : cases) {
        const auto report = Parse(c.caption);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->caption, c.expected) << c.caption.substr(0, 40);
    }
}

}  // namespace
}  // namespace vesmar
