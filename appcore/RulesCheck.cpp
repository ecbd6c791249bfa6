/*
 * Runs the rules check for one window: loads the rules as recording would, judges the caption and
 * program, and formats the verdict as one output line and the rules file's problems as error
 * lines. CheckRules chooses where the rules come from; DescribeRulesVerdict writes the line.
 */
#include "appcore/RulesCheck.h"

#include <vector>

#include "appcore/RulesFile.h"
#include "platform/TextConversion.h"

namespace vesmar {
namespace {

std::string Quoted(std::u16string_view text) {
    std::string quoted = "\"";
    // Works on the UTF-8 bytes: each byte of a multi-byte character is 0x80 or above, so those
    // characters pass through unchanged.
    for (const char c : ToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') quoted += '\\';
        // Bytes below 0x20 and DEL become a blank, which keeps a caption with a line break on the
        // single output line.
        quoted += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    return quoted + "\"";
}

}  // namespace

std::string DescribeRulesVerdict(const CWindowRules& rules, std::u16string_view caption,
                                 std::u16string_view program) {
    const WindowKeys keys{std::u16string(caption), std::u16string(program)};
    const RuleVerdict verdict = rules.Judge(keys);
    const std::string line = std::to_string(verdict.line);
    switch (verdict.kind) {
        case RuleVerdict::kSkip:
            return "skipped by line " + line + ": nothing is recorded\n";
        case RuleVerdict::kHide:
            // A hidden window's title is replaced by the fixed kHiddenCaption, while its program
            // is still shown.
            return "hidden by line " + line + ": caption " + Quoted(kHiddenCaption) + ", program " +
                   Quoted(program) + "\n";
        case RuleVerdict::kRecord:
            break;
    }
    return "recorded: caption " + Quoted(caption) + ", program " + Quoted(program) + "\n";
}

RulesCheckOutput CheckRules(IFileSystem& files, const std::optional<std::u16string>& settingsPath,
                            std::string_view caption, std::string_view program) {
    RulesCheckOutput output;
    RulesRead read;
    if (settingsPath) {
        read = LoadRulesFile(files, *settingsPath);
    } else {
        // Problems in the built-in default text are collected here but not reported.
        std::vector<RuleProblem> problems;
        read.rules = CWindowRules::Parse(DefaultRulesText(), problems);
        read.problems.push_back("no settings folder was found; the default rules apply");
    }
    // Each problem becomes its own line, prefixed "vesmar: ".
    for (const std::string& problem : read.problems) output.err += "vesmar: " + problem + "\n";
    output.out = DescribeRulesVerdict(read.rules, FromUtf8(caption), FromUtf8(program));
    return output;
}

}  // namespace vesmar
