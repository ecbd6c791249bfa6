// What the away detection adds to a tick on the Wayland desktops: one whole tick of the day
// cycle without and with it (the Wayland idle source's reading and the two uptime clocks),
// through the backends that run against the compositor started by bench/wayland_away_tick.sh
// (sway's IPC on $SWAYSOCK, the wlroots protocol on $WAYLAND_DISPLAY); and the idle source's
// reading alone, which is the whole of what the detection adds on every Wayland backend, on any
// compositor named by $WAYLAND_DISPLAY (the script also runs it on kwin_wayland).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/TickCost.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/PosixUptimeClock.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/sway/SwayWindowSystem.h"
#include "platform/wayland/WaylandIdlePresence.h"
#include "platform/wlroots/DesktopEntries.h"
#include "platform/wlroots/WlrootsWindowSystem.h"
#include "recording/ActivitySampler.h"

namespace vesmar {
namespace {

enum class Backend { kSway, kWlroots };

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::unique_ptr<IDesktopBackend> OpenBackend(Backend backend, std::string& whyNot) {
    if (backend == Backend::kSway) {
        if (Variable("SWAYSOCK").empty()) {
            whyNot = "SWAYSOCK is not set";
            return nullptr;
        }
        auto sway = CSwayWindowSystem::Open(Variable("SWAYSOCK"), StderrLogger());
        if (!sway) whyNot = sway.error().message;
        return sway ? std::move(sway.value()) : nullptr;
    }
    auto windows = std::make_unique<WlrootsWindowSystem>(
        Variable("WAYLAND_DISPLAY"),
        CAppIdProgramMap("/proc",
                         ApplicationFolders(Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS"),
                                            Variable("HOME")),
                         static_cast<std::uint32_t>(::getuid())),
        whyNot);
    if (windows->connectionLost()) return nullptr;
    return windows;
}

// One tick of the day cycle through the backend, without (0) and with (1) the away detection.
// Nobody gives input during the run, so with the detection the ticks are held, the path that
// costs the most, and the source renews its probe about once a second.
void BM_DayCycleTick(benchmark::State& state) {
    std::string whyNot;
    std::unique_ptr<IDesktopBackend> windows =
        OpenBackend(static_cast<Backend>(state.range(0)), whyNot);
    if (!windows || windows->ForegroundWindow() == 0) {
        state.SkipWithError(windows ? "no window has the focus" : whyNot.c_str());
        return;
    }
    CWaylandIdlePresence presence(Variable("WAYLAND_DISPLAY"), whyNot);
    if (!presence.available()) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    PosixUptimeClock uptime;
    PosixClock clock;
    ProcProcessInfo processes;
    CActivitySampler sampler(*windows, processes);
    const bool away = state.range(1) != 0;
    MeasureDayCycleTicks(state, clock, sampler,
                         away ? PresenceSources{&presence, &uptime, nullptr} : PresenceSources{});
}
BENCHMARK(BM_DayCycleTick)
    ->ArgNames({"backend", "away"})
    ->ArgsProduct({{int(Backend::kSway), int(Backend::kWlroots)}, {0, 1}});

// The idle source's reading alone, the user idle, as every reading but one in a while is: it
// takes in nothing and sends nothing.
void BM_IdleRead(benchmark::State& state) {
    std::string whyNot;
    CWaylandIdlePresence presence(Variable("WAYLAND_DISPLAY"), whyNot);
    if (!presence.available()) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    // Until the notification is idle, so that every reading below takes the idle path.
    for (int i = 0; i < 300 && presence.Read().msSinceInput == 0; ++i) ::usleep(10000);
    const std::uint64_t probesBefore = presence.probesAsked();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) benchmark::DoNotOptimize(presence.Read());
    const double reads = double(state.iterations());
    state.counters["process_cpu_us_per_read"] = (ProcessCpuSeconds() - cpuBefore) * 1e6 / reads;
    state.counters["probes_per_read"] = double(presence.probesAsked() - probesBefore) / reads;
    state.SetLabel(presence.protocol());
    if (!presence.available()) state.SkipWithError("the compositor went away");
}
BENCHMARK(BM_IdleRead);

// A reading after a pause of 20 ms (not timed), as a tick's comes after the timer's wait, so its
// caches are cold. With renew:1 it is the reading that renews the probe, which a tick makes about
// once in each tick while the user is idle: it takes in the old probe's "idled", drops it and
// asks for a new one (a 1 ms timeout and the pause make every reading one of those). With
// renew:0 (the program's timeout) it renews nothing: the difference is the renewal's cost.
void BM_IdleReadAfterPause(benchmark::State& state) {
    const bool renew = state.range(0) != 0;
    std::string whyNot;
    CWaylandIdlePresence presence(Variable("WAYLAND_DISPLAY"), whyNot,
                                  renew ? 1 : kIdleNotificationTimeoutMs);
    if (!presence.available()) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    for (int i = 0; i < 300 && presence.Read().msSinceInput == 0; ++i) ::usleep(10000);
    const std::uint64_t probesBefore = presence.probesAsked();
    for (auto _ : state) {
        state.PauseTiming();
        ::usleep(20000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(presence.Read());
    }
    state.counters["probes_per_read"] =
        double(presence.probesAsked() - probesBefore) / double(state.iterations());
    state.SetLabel(presence.protocol());
    if (!presence.available()) state.SkipWithError("the compositor went away");
}
BENCHMARK(BM_IdleReadAfterPause)->ArgName("renew")->Arg(0)->Arg(1)->Iterations(200);

}  // namespace
}  // namespace vesmar
