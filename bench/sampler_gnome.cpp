// What one tick of recording costs on GNOME: the sampler over the state the extension's last
// signal left, which asks the Shell nothing; and, for comparison, what taking one FocusChanged
// payload costs (once per focus or title change, not per tick).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <ctime>

#include "platform/gnome/GnomeFocusState.h"
#include "platform/linux/ProcProcessInfo.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"

namespace vesmar {
namespace {

constexpr int kTicksPerHour = 3600 / 3;

QList<QVariant> Payload(quint64 serial, const QString& title, int pid) {
    return {QVariant::fromValue<qulonglong>(serial), QVariant::fromValue<qulonglong>(42), title,
            QStringLiteral("org.gnome.TextEditor"), pid};
}

GnomeFocusState Parse(const QList<QVariant>& payload) {
    std::string error;
    return ParseGnomeFocus(payload, error).value_or(GnomeFocusState{});
}

// range(0): 1 when the Shell gave a pid (the program's name comes from /proc/PID/exe), 0 when
// it did not (the window's class names the program).
void BM_GnomeTick(benchmark::State& state) {
    CGnomeFocusCache windows;
    const int pid = state.range(0) != 0 ? static_cast<int>(::getpid()) : 0;
    windows.Apply(Parse(Payload(1, QStringLiteral("Document.txt - Text Editor"), pid)));
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions;
    CUsageTable names;
    for (auto _ : state) sampler.Sample(captions, names, 3000);
    benchmark::DoNotOptimize(captions.size());
}
BENCHMARK(BM_GnomeTick)->Arg(1)->Arg(0);

// An hour of ticks back to back, with the process's CPU time as std::clock counts it.
void BM_GnomeHourOfTicks(benchmark::State& state) {
    CGnomeFocusCache windows;
    windows.Apply(Parse(Payload(1, QStringLiteral("Document.txt - Text Editor"), ::getpid())));
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions;
    CUsageTable names;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        for (int i = 0; i < kTicksPerHour; ++i) sampler.Sample(captions, names, 3000);
        state.counters["cpu_ms_per_hour"] = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
    }
}
BENCHMARK(BM_GnomeHourOfTicks)->Unit(benchmark::kMillisecond);

// range(0): the title's length in UTF-16 units (the extension sends at most 1,024; a hostile
// peer could send a megabyte).
void BM_GnomeTakeSignal(benchmark::State& state) {
    const QList<QVariant> payload =
        Payload(1, QString(static_cast<qsizetype>(state.range(0)), QChar(u'x')), 4242);
    CGnomeFocusCache windows;
    std::uint64_t serial = 1;
    QList<QVariant> next = payload;
    for (auto _ : state) {
        next[0] = QVariant::fromValue<qulonglong>(++serial);
        std::string error;
        if (auto focus = ParseGnomeFocus(next, error)) windows.Apply(std::move(*focus));
    }
    benchmark::DoNotOptimize(windows.state().caption.size());
}
BENCHMARK(BM_GnomeTakeSignal)->Arg(40)->Arg(1024)->Arg(1 << 20);

}  // namespace
}  // namespace vesmar
