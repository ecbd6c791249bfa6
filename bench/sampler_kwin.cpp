// What one tick of recording costs on KDE Plasma: the KWin backend answers from the last report
// of its script, so a tick is the sampler's own work plus reading /proc/PID/exe. Also what taking
// one report from the script costs, with an ordinary caption and with a 1 MiB one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>

#include "bench/TickCost.h"
#include "platform/kde/KWinWindowSystem.h"
#include "platform/linux/ProcProcessInfo.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"

namespace vesmar {
namespace {

const QString kUuid = QStringLiteral("{f8e412a2-4377-4d62-b9b9-ff1b6b9c05fb}");

// Not started: reports are handed in directly, as the bus would deliver them.
KWinWindowSystem::Options NoScript() { return {}; }

void Report(KWinWindowSystem& windows, const QString& caption) {
    windows.ActiveWindow(windows.token(), caption, QString::number(::getpid()), QStringLiteral("0"),
                         kUuid);
}

void BM_KWinSampleTick(benchmark::State& state) {
    KWinWindowSystem windows(QDBusConnection(QStringLiteral("none")), NoScript());
    Report(windows, QStringLiteral("Document.txt – Editor"));
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;

    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) sampler.Sample(captions, filenames, 3000);
    state.counters["process_cpu_us_per_tick"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e6 / double(state.iterations());
    if (captions.size() != 1 || filenames.size() != 1) state.SkipWithError("wrong credit");
}
BENCHMARK(BM_KWinSampleTick);

// One call of the script as it arrives: checks, cut, decode. arg: caption length in units.
void BM_KWinTakeReport(benchmark::State& state) {
    KWinWindowSystem windows(QDBusConnection(QStringLiteral("none")), NoScript());
    const QString caption(int(state.range(0)), QChar(u'é'));
    for (auto _ : state) Report(windows, caption);
    if (windows.Caption(windows.ForegroundWindow()).size() !=
        std::min<std::size_t>(state.range(0), kMaxCaptionUnits)) {
        state.SkipWithError("wrong caption");
    }
}
BENCHMARK(BM_KWinTakeReport)->ArgName("units")->Arg(40)->Arg(1 << 20);

}  // namespace
}  // namespace vesmar
