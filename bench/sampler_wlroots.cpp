// What one tick of recording costs through the generic wlroots backend, against the compositor
// named by $WAYLAND_DISPLAY (bench/wlroots_tick.sh starts a headless sway with windows): wall and
// CPU time, bytes written to the compositor per tick (none expected), and one uncached search of
// /proc for an app_id, which the backend makes at most once per app_id and half minute.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/TickCost.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/wlroots/DesktopEntries.h"
#include "platform/wlroots/WlrootsWindowSystem.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"

namespace vesmar {
namespace {

constexpr int kTicksPerHour = 3600 / 3;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

CAppIdProgramMap RealPrograms() {
    return CAppIdProgramMap(
        "/proc",
        ApplicationFolders(Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS"), Variable("HOME")),
        static_cast<std::uint32_t>(::getuid()));
}

void BM_SampleTick(benchmark::State& state) {
    std::string whyNot;
    WlrootsWindowSystem windows(Variable("WAYLAND_DISPLAY"), RealPrograms(), whyNot);
    if (windows.connectionLost()) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;
    sampler.Sample(captions, filenames, 3000);  // the first search of /proc happens here

    const std::uint64_t bytesBefore = windows.bytesSent();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) sampler.Sample(captions, filenames, 3000);
    const double ticks = double(state.iterations());
    state.counters["bytes_sent_per_tick"] = double(windows.bytesSent() - bytesBefore) / ticks;
    state.counters["process_cpu_us_per_tick"] = (ProcessCpuSeconds() - cpuBefore) * 1e6 / ticks;
    if (captions.size() != 1 || filenames.size() != 1) state.SkipWithError("wrong credit");
}
BENCHMARK(BM_SampleTick);

void BM_HourOfTicks(benchmark::State& state) {
    std::string whyNot;
    WlrootsWindowSystem windows(Variable("WAYLAND_DISPLAY"), RealPrograms(), whyNot);
    if (windows.connectionLost()) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        for (int tick = 0; tick < kTicksPerHour; ++tick) sampler.Sample(captions, filenames, 3000);
    }
    const double cpuPerHour = (ProcessCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["process_cpu_ms_per_hour"] = cpuPerHour * 1e3;
    state.counters["process_core_percent"] = cpuPerHour / 3600 * 100;
}
BENCHMARK(BM_HourOfTicks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The search a new app_id costs, over this machine's real /proc.
void BM_FindProcessUncached(benchmark::State& state) {
    const CAppIdProgramMap programs = RealPrograms();
    for (auto _ : state) benchmark::DoNotOptimize(programs.FindProcess("org.example.NoSuchApp"));
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        count += name.find_first_not_of("0123456789") == std::string::npos;
    }
    state.counters["processes"] = double(count);
}
BENCHMARK(BM_FindProcessUncached)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesmar
