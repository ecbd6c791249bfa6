// What the benchmarks of the sampling tick share: the process's CPU time, and the whole day
// cycle's tick run with a store that keeps nothing, its CPU cost per tick reported.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

#include "recording/ActivitySampler.h"
#include "recording/DayCycle.h"

namespace vesmar {

// The CPU time this process has used, in seconds: the figure the tick benchmarks report, since
// the wall time of a tick that waits on a server says little about its cost.
inline double ProcessCpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// A store that keeps nothing: the day cycle's ticks without its saves.
class NoStore : public IDayStore {
  public:
    void SaveDay(const UsageTablePair&, TimeValue) override {}
    void LoadDay(UsageTablePair&, TimeValue) override {}
};

// Runs one whole tick of the day cycle (the day check included) per iteration, through sampler
// and, when presence names them, the away detection at its longest threshold. Nobody gives input
// during a benchmark, so with the detection the ticks are held, the path that costs the most.
// Sets the counter process_cpu_us_per_tick.
inline void MeasureDayCycleTicks(benchmark::State& state, const IClock& clock,
                                 CActivitySampler& sampler, const PresenceSources& presence) {
    NoStore store;
    CDayCycle cycle(clock, store, sampler, presence);
    cycle.SetAwayAfterMinutes(kMaxAwayAfterMinutes);
    cycle.Start();

    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) cycle.OnTimer(3000);
    state.counters["process_cpu_us_per_tick"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e6 / double(state.iterations());
}

}  // namespace vesmar
