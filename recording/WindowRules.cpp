/*
 * Reads a rules text with one rule per line, in the form action, field and pattern, and compiles
 * each pattern with PCRE2. Judge tests a window's program or caption against the rules in file
 * order, and the first match decides: skip drops the window, hide replaces its caption. A line
 * that fails is reported in problems with its line number and left out, while the other lines
 * still load. Judge keeps the last keys and their verdict, so repeated ticks on one window do no
 * matching.
 */
#include "recording/WindowRules.h"

#include <utility>

#include "platform/TextConversion.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace vesmar {

namespace {

// Backtracking a pattern may do on one caption before it gives up. A caption is at most 511
// units, so an honest pattern stays far below; a pathological one is stopped, not left to hang
// the tick.
constexpr std::uint32_t kMatchLimit = 200'000;
constexpr std::uint32_t kDepthLimit = 10'000;

// A word of the user's file, quoted in a message: control bytes shown as \xNN and cut to a size a
// message can hold, so a line of the file cannot write into the terminal that shows it.
std::string Quoted(std::string_view word) {
    constexpr std::size_t kMaxShown = 40;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < word.size() && i < kMaxShown; ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        // Quotes and backslashes are escaped as well, so the quoted word cannot close its own
        // quotes. Byte 0x0A shows as \x0A, and a 50-byte word shows its first 40 bytes followed by
        // "...".
        if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (word.size() > kMaxShown) out += "...";
    out += '"';
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The first word of text, and text after it.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    return {text.substr(0, end), TrimBlanks(text.substr(end))};
}

std::string CompileErrorText(int code) {
    PCRE2_UCHAR16 buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    // A negative length means an unknown code or a buffer too small, so only the number is shown.
    if (length < 0) return "error " + std::to_string(code);
    return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer),
                                      static_cast<std::size_t>(length)));
}

}  // namespace

// Owns its compiled pattern, match data and match context, and frees them in the destructor. The
// PCRE2 free functions ignore null, so a rule dropped halfway through Parse is freed cleanly.
// Copying is deleted so no pointer is freed twice.
struct CWindowRules::Rule {
    RuleAction action = RuleAction::kSkip;
    RuleField field = RuleField::kProgram;
    int line = 0;
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    pcre2_match_context* context = nullptr;

    Rule() = default;
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;
    ~Rule() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(matchData);
        pcre2_code_free(code);
    }

    bool Matches(std::u16string_view text) const {
        // The subject length is given in 16-bit code units, the unit width set above.
        const int result = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                       0, 0, matchData, context);
        // A match that ran out of its limits counts as a match: a rule that hides or skips
        // errs on the side of keeping the text off the disk.
        return result != PCRE2_ERROR_NOMATCH;
    }
};

CWindowRules::CWindowRules() = default;
CWindowRules::~CWindowRules() = default;
CWindowRules::CWindowRules(CWindowRules&&) noexcept = default;
CWindowRules& CWindowRules::operator=(CWindowRules&&) noexcept = default;

CWindowRules CWindowRules::Parse(std::string_view text, std::vector<RuleProblem>& problems) {
    CWindowRules rules;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The last line may have no newline: find gives npos, the line is the whole rest, and all
        // of it is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so each problem names the line as it stands in
        // the file.
        ++lineNumber;

        const std::string_view line = TrimBlanks(raw);
        if (line.empty() || line.front() == '#') continue;

        const auto [actionWord, afterAction] = SplitWord(line);
        // Only two words are split off: the pattern is the rest of the line, and it may contain
        // blanks.
        const auto [fieldWord, pattern] = SplitWord(afterAction);
        auto rule = std::make_unique<Rule>();
        rule->line = lineNumber;
        if (actionWord == "skip") {
            rule->action = RuleAction::kSkip;
        } else if (actionWord == "hide") {
            rule->action = RuleAction::kHide;
        } else {
            problems.push_back(
                {lineNumber, "unknown action " + Quoted(actionWord) + " (skip or hide)"});
            continue;
        }
        if (fieldWord == "program") {
            rule->field = RuleField::kProgram;
        } else if (fieldWord == "caption") {
            rule->field = RuleField::kCaption;
        } else {
            problems.push_back(
                {lineNumber, "unknown field " + Quoted(fieldWord) + " (program or caption)"});
            continue;
        }
        if (pattern.empty()) {
            problems.push_back({lineNumber, "no pattern after " + std::string(fieldWord)});
            continue;
        }

        const std::u16string pattern16 = FromUtf8(pattern);
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // Matching ignores case, and PCRE2_MATCH_INVALID_UTF lets a caption with broken UTF-16
        // still be searched instead of failing.
        rule->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern16.data()), pattern16.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF,
                                   &errorCode, &errorOffset, nullptr);
        if (rule->code == nullptr) {
            problems.push_back({lineNumber, "bad pattern " + Quoted(pattern) + ": " +
                                                CompileErrorText(errorCode) + " at character " +
                                                std::to_string(errorOffset + 1)});
            continue;
        }
        // JIT is faster where the system has it; the interpreter answers the same elsewhere.
        (void)pcre2_jit_compile(rule->code, PCRE2_JIT_COMPLETE);
        // Created once per rule and reused by every match, sized from the pattern's groups.
        rule->matchData = pcre2_match_data_create_from_pattern(rule->code, nullptr);
        rule->context = pcre2_match_context_create(nullptr);
        if (rule->matchData == nullptr || rule->context == nullptr) {
            problems.push_back({lineNumber, "not enough memory for the pattern"});
            continue;
        }
        // The limits sit in the context that Matches passes to every pcre2_match call.
        pcre2_set_match_limit(rule->context, kMatchLimit);
        pcre2_set_depth_limit(rule->context, kDepthLimit);
        rules.m_rules.push_back(std::move(rule));
    }
    return rules;
}

std::size_t CWindowRules::size() const { return m_rules.size(); }

RuleVerdict CWindowRules::Judge(const WindowKeys& keys) const {
    // A repeated window gives back the verdict it got last time without running a pattern.
    if (m_lastKeys && *m_lastKeys == keys) return m_lastVerdict;
    RuleVerdict verdict;
    for (const auto& rule : m_rules) {
        const std::u16string& text =
            rule->field == RuleField::kProgram ? keys.program : keys.caption;
        // The first rule that matches, in file order, decides. If none matches, the verdict stays
        // as constructed.
        if (!rule->Matches(text)) continue;
        verdict.kind = rule->action == RuleAction::kSkip ? RuleVerdict::kSkip : RuleVerdict::kHide;
        verdict.line = rule->line;
        break;
    }
    m_lastKeys = keys;
    m_lastVerdict = verdict;
    return verdict;
}

std::optional<WindowKeys> CWindowRules::Apply(WindowKeys keys) const {
    switch (Judge(keys).kind) {
        case RuleVerdict::kSkip:
            return std::nullopt;
        case RuleVerdict::kHide:
            // Hide keeps the program key and replaces only the caption.
            keys.caption = kHiddenCaption;
            return keys;
        case RuleVerdict::kRecord:
            break;
    }
    return keys;
}

}  // namespace vesmar
