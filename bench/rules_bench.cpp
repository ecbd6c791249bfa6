// What the skip and hide rules cost a tick: 50 rules, none of which matches, so every one is
// tried. A new window each time (the worst case) and the same window again (the usual tick).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "recording/WindowRules.h"

namespace {

using vesmar::CWindowRules;
using vesmar::RuleProblem;
using vesmar::WindowKeys;

CWindowRules FiftyRules() {
    std::string text;
    for (int i = 0; i < 25; ++i) {
        text += "skip program ^tool" + std::to_string(i) + "(\\.exe)?$\n";
        text += "hide caption secret project " + std::to_string(i) + "|private|incognito" +
                std::to_string(i) + "\n";
    }
    std::vector<RuleProblem> problems;
    CWindowRules rules = CWindowRules::Parse(text, problems);
    if (!problems.empty() || rules.size() != 50) std::abort();
    return rules;
}

const std::u16string kCaption =
    u"Quarterly report draft (version 7) — budget figures and notes.odt - LibreOffice Writer";

void BM_JudgeNewWindow(benchmark::State& state) {
    const CWindowRules rules = FiftyRules();
    int n = 0;
    for (auto _ : state) {
        // A caption that differs from the last one, so the kept verdict never answers.
        const WindowKeys keys{kCaption + (n++ % 2 == 0 ? u"a" : u"b"), u"soffice.bin"};
        benchmark::DoNotOptimize(rules.Judge(keys));
    }
}
BENCHMARK(BM_JudgeNewWindow);

void BM_JudgeSameWindow(benchmark::State& state) {
    const CWindowRules rules = FiftyRules();
    const WindowKeys keys{kCaption, u"soffice.bin"};
    for (auto _ : state) benchmark::DoNotOptimize(rules.Judge(keys));
}
BENCHMARK(BM_JudgeSameWindow);

}  // namespace
