// The user's rules for what a tick may record: skip a program or a caption altogether, or credit
// the program while its caption is hidden. Applied to a window's keys before anything is credited,
// so that a matched title never reaches a table, the timeline or any file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/ActivitySampler.h"

namespace vesmar {

// The caption that a "hide" rule puts in place of the one it matched.
inline constexpr std::u16string_view kHiddenCaption = u"(hidden by a rule)";

enum class RuleAction { kSkip, kHide };
enum class RuleField { kProgram, kCaption };

// A line of the rules text that could not be used, and why, for a message that names the line.
struct RuleProblem {
    int line = 0;  // 1-based
    std::string message;

    bool operator==(const RuleProblem&) const = default;
};

// What the rules make of one window: record it as it is, record it with its caption hidden, or
// record nothing.
struct RuleVerdict {
    enum Kind { kRecord, kHide, kSkip } kind = kRecord;
    int line = 0;  // the rule that decided, 0 when none matched
};

class CWindowRules : public IWindowFilter {
  public:
    CWindowRules();
    ~CWindowRules() override;
    CWindowRules(CWindowRules&&) noexcept;
    CWindowRules& operator=(CWindowRules&&) noexcept;
    CWindowRules(const CWindowRules&) = delete;
    CWindowRules& operator=(const CWindowRules&) = delete;

    // Reads the rules text (UTF-8): one rule a line, "ACTION FIELD PATTERN" where ACTION is skip
    // or hide, FIELD is program or caption and PATTERN, the rest of the line, is a regular
    // expression in PCRE2's syntax matched anywhere in the field without regard to case. Empty
    // lines and lines starting with # are comments. A line that cannot be used goes to problems
    // and is left out; the others still apply.
    static CWindowRules Parse(std::string_view text, std::vector<RuleProblem>& problems);

    std::size_t size() const;

    // The first rule that matches keys decides; no rule: record as it is. The last window's
    // verdict is kept, since the same window is seen tick after tick.
    RuleVerdict Judge(const WindowKeys& keys) const;

    // keys as a tick may credit them: nothing for a skipped window, the caption replaced by
    // kHiddenCaption for a hidden one.
    std::optional<WindowKeys> Apply(WindowKeys keys) const override;

  private:
    struct Rule;
    std::vector<std::unique_ptr<Rule>> m_rules;

    // The last window judged and its verdict.
    mutable std::optional<WindowKeys> m_lastKeys;
    mutable RuleVerdict m_lastVerdict;
};

}  // namespace vesmar
