#include "recording/WindowRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesmar {
namespace {

// Holds the input text, the number of rules expected to survive, and the problems expected, in
// order.
struct LineCase {
    const char* text;
    std::size_t rules;
    std::vector<RuleProblem> problems;
};

class RulesParse : public ::testing::TestWithParam<LineCase> {};

TEST_P(RulesParse, KeepsGoodLinesAndNamesBadOnes) {
    std::vector<RuleProblem> problems;
    const CWindowRules rules = CWindowRules::Parse(GetParam().text, problems);
    EXPECT_EQ(rules.size(), GetParam().rules);
    EXPECT_EQ(problems, GetParam().problems);
}

// Blank and comment lines count as lines but give no rule. Runs of spaces or tabs separate the
// fields, and CRLF endings are accepted. A bad line does not stop later good lines. Control bytes
// in an unknown action are reported as \x escapes, and a pattern error names its character
// position.
INSTANTIATE_TEST_SUITE_P(
    Lines, RulesParse,
    ::testing::Values(
        LineCase{"", 0, {}}, LineCase{"# a comment\n\n   \t\n  # indented comment\n", 0, {}},
        LineCase{"skip  program  ^keepassxc$\nhide caption private browsing|incognito\n", 2, {}},
        LineCase{"skip program a\r\nhide\tcaption\tb\r\n", 2, {}},
        LineCase{"drop program x\nskip program ok\n",
                 1,
                 {{1, "unknown action \"drop\" (skip or hide)"}}},
        LineCase{"skip window x\n", 0, {{1, "unknown field \"window\" (program or caption)"}}},
        LineCase{"skip program\nhide caption   \n",
                 0,
                 {{1, "no pattern after program"}, {2, "no pattern after caption"}}},
        LineCase{"\x1b]0;x\x07 program a\n",
                 0,
                 {{1, "unknown action \"\\x1B]0;x\\x07\" (skip or hide)"}}},
        LineCase{"skip caption (unclosed\nskip caption fine\n",
                 1,
                 {{1, "bad pattern \"(unclosed\": missing closing parenthesis at character 10"}}}));

// line is the 1-based line in kRules of the rule that decided, or 0 when the window is recorded.
struct JudgeCase {
    const char16_t* caption;
    const char16_t* program;
    RuleVerdict::Kind kind;
    int line;
};

class RulesJudge : public ::testing::TestWithParam<JudgeCase> {};

constexpr char kRules[] =
    "# the file's own examples\n"
    "skip  program  ^keepassxc$\n"
    "hide  caption  private browsing|incognito|inprivate\n"
    "skip  caption  ^Bank — \n"
    "hide  program  mail\n";

TEST_P(RulesJudge, FirstMatchingRuleDecides) {
    std::vector<RuleProblem> problems;
    const CWindowRules rules = CWindowRules::Parse(kRules, problems);
    ASSERT_TRUE(problems.empty());
    const JudgeCase& c = GetParam();
    const RuleVerdict verdict = rules.Judge({c.caption, c.program});
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RulesJudge,
    ::testing::Values(JudgeCase{u"Passwords", u"keepassxc", RuleVerdict::kSkip, 2},
                      // Anchored: a program whose name only contains it is not skipped.
                      JudgeCase{u"Passwords", u"keepassxc-proxy", RuleVerdict::kRecord, 0},
                      // Anywhere in the caption, without regard to case, in any script.
                      JudgeCase{u"Mozilla Firefox Private Browsing", u"firefox", RuleVerdict::kHide,
                                3},
                      JudgeCase{u"New Tab - INCOGNITO", u"chromium", RuleVerdict::kHide, 3},
                      JudgeCase{u"BANK — statement", u"firefox", RuleVerdict::kSkip, 4},
                      JudgeCase{u"bank — ÉTAT", u"firefox", RuleVerdict::kSkip, 4},
                      // The first rule wins: keepassxc is skipped, even with a private caption.
                      JudgeCase{u"incognito", u"keepassxc", RuleVerdict::kSkip, 2},
                      JudgeCase{u"Inbox", u"thunderbird-MAIL", RuleVerdict::kHide, 5},
                      JudgeCase{u"Report.odt", u"soffice.bin", RuleVerdict::kRecord, 0},
                      JudgeCase{u"", u"", RuleVerdict::kRecord, 0}));

TEST(WindowRules, ApplyHidesTheCaptionAndSkipsTheWindow) {
    std::vector<RuleProblem> problems;
    const CWindowRules rules = CWindowRules::Parse(kRules, problems);

    // A hide rule matches here, so the caption is replaced by kHiddenCaption while the program is
    // kept.
    const auto hidden = rules.Apply({u"Private Browsing — my bank", u"firefox"});
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->caption, kHiddenCaption);
    EXPECT_EQ(hidden->program, u"firefox");

    // A skip verdict yields an empty result.
    EXPECT_FALSE(rules.Apply({u"db", u"keepassxc"}));

    const auto kept = rules.Apply({u"Report.odt", u"soffice.bin"});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->caption, u"Report.odt");
}

TEST(WindowRules, RepeatedWindowGetsTheSameVerdictAsANewOne) {
    std::vector<RuleProblem> problems;
    const CWindowRules rules = CWindowRules::Parse(kRules, problems);
    // The kept verdict of one window must not leak into the next.
    EXPECT_EQ(rules.Judge({u"incognito", u"x"}).kind, RuleVerdict::kHide);
    EXPECT_EQ(rules.Judge({u"incognito", u"x"}).kind, RuleVerdict::kHide);
    EXPECT_EQ(rules.Judge({u"plain", u"x"}).kind, RuleVerdict::kRecord);
    EXPECT_EQ(rules.Judge({u"incognito", u"x"}).kind, RuleVerdict::kHide);
}

TEST(WindowRules, CaptionWithAnUnpairedSurrogateIsStillMatched) {
    std::vector<RuleProblem> problems;
    const CWindowRules rules = CWindowRules::Parse("hide caption secret\n", problems);
    // The lone 0xD800 unit is not valid UTF-16, yet the rest of the caption must still be
    // searched.
    const std::u16string caption = std::u16string(u"a\xD800 secret b");
    EXPECT_EQ(rules.Judge({caption, u"x"}).kind, RuleVerdict::kHide);
}

TEST(WindowRules, RunawayPatternErrsOnTheSideOfHiding) {
    std::vector<RuleProblem> problems;
    const CWindowRules rules = CWindowRules::Parse("hide caption ^(a+)+$\n", problems);
    ASSERT_TRUE(problems.empty());
    // Exponential backtracking: stopped by the match limit, and treated as a match.
    const std::u16string caption = std::u16string(40, u'a') + u"b";
    EXPECT_EQ(rules.Judge({caption, u"x"}).kind, RuleVerdict::kHide);
}

}  // namespace
}  // namespace vesmar
