// What one tick of recording costs on X11: wall and CPU time, round trips to the server, and
// the CPU time of an hour of ticks (1,200), in this process and in the X server.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/TickCost.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/PosixUptimeClock.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/x11/XcbPresence.h"
#include "platform/x11/XcbWindowSystem.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"
#include "tests/platform/XTestClient.h"
#include "tests/platform/XvfbServer.h"

namespace vesmar {
namespace {

constexpr int kTicksPerHour = 3600 / 3;

enum class Scene { kPlainWindow, kDialog, kWithoutPid, kCompoundText };

// What xterm writes as WM_NAME, without _NET_WM_NAME, for the title
// "한글 창 中文 日本語 ｶﾅ Łódź Привет" in a UTF-8 locale.
constexpr char kXtermTitle[] =
    "\x1B$(CGQ1[\x1B(B \x1B$(CC\"\x1B(B \x1B$(BCfJ8\x1B(B \x1B$(BF|K\\8l\x1B(B \x1B)I\xB6\xC5 "
    "\x1B-B\xA3\x1B-A\xF3"
    "d\x1B-B\xBC \x1B-L\xBF\xE0\xD8\xD2\xD5\xE2";

// A desktop of a few windows with the scene's window active, the way a window manager leaves it.
struct Desktop {
    explicit Desktop(Scene scene) : client(server.display()) {
        for (int i = 0; i < 20; ++i) Show("Background window " + std::to_string(i), true);
        const xcb_window_t main = Show("Document.txt - Editor", scene != Scene::kWithoutPid);
        xcb_window_t active = main;
        if (scene == Scene::kCompoundText) {
            xcb_delete_property(client.get(), main, client.Atom("_NET_WM_NAME"));
            client.SetText(main, "WM_NAME", "COMPOUND_TEXT", kXtermTitle);
        }
        if (scene == Scene::kDialog) {
            active = Show("Save As", true);
            client.SetWord(active, "WM_TRANSIENT_FOR", "WINDOW", main);
        }
        client.SetActive(active);
        client.Sync();
    }

    xcb_window_t Show(const std::string& caption, bool withPid) {
        const xcb_window_t window = client.CreateWindow();
        client.SetText(window, "_NET_WM_NAME", "UTF8_STRING", caption);
        client.SetText(window, "WM_NAME", "STRING", caption);
        if (withPid) {
            client.MarkAsOwnWindow(window);
        } else {
            client.SetText(window, "WM_CLIENT_MACHINE", "STRING", LocalHostName());
        }
        return window;
    }

    XvfbServer server;
    XTestClient client;
};

void BM_SampleTick(benchmark::State& state) {
    Desktop desktop(static_cast<Scene>(state.range(0)));
    if (desktop.server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    XcbWindowSystem windows(desktop.server.display());
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;

    const std::uint64_t roundTripsBefore = windows.roundTrips();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) sampler.Sample(captions, filenames, 3000);
    const double ticks = double(state.iterations());
    state.counters["round_trips_per_tick"] =
        double(windows.roundTrips() - roundTripsBefore) / ticks;
    state.counters["process_cpu_us_per_tick"] = (ProcessCpuSeconds() - cpuBefore) * 1e6 / ticks;
    if (captions.size() != 1 || filenames.size() != 1) state.SkipWithError("wrong credit");
}
BENCHMARK(BM_SampleTick)
    ->ArgName("scene")
    ->Arg(int(Scene::kPlainWindow))
    ->Arg(int(Scene::kDialog))
    ->Arg(int(Scene::kWithoutPid))
    ->Arg(int(Scene::kCompoundText));

// An hour of recording, back to back: the CPU it costs, as a share of one core over an hour.
void BM_HourOfTicks(benchmark::State& state) {
    Desktop desktop(Scene::kPlainWindow);
    if (desktop.server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    XcbWindowSystem windows(desktop.server.display());
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;

    const double cpuBefore = ProcessCpuSeconds();
    const double serverBefore = desktop.server.CpuSeconds();
    for (auto _ : state) {
        for (int tick = 0; tick < kTicksPerHour; ++tick) sampler.Sample(captions, filenames, 3000);
    }
    const double hours = double(state.iterations());
    const double cpuPerHour = (ProcessCpuSeconds() - cpuBefore) / hours;
    const double serverPerHour = (desktop.server.CpuSeconds() - serverBefore) / hours;
    state.counters["process_cpu_ms_per_hour"] = cpuPerHour * 1e3;
    state.counters["process_core_percent"] = cpuPerHour / 3600 * 100;
    state.counters["server_cpu_ms_per_hour"] = serverPerHour * 1e3;
}
BENCHMARK(BM_HourOfTicks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One whole tick of the day cycle, the day check included, without (0) and with (1) the away
// detection: the MIT-SCREEN-SAVER query and the uptime clocks. Nobody gives input during the
// run, so the ticks with detection are held, the path that costs the most.
void BM_DayCycleTick(benchmark::State& state) {
    Desktop desktop(Scene::kPlainWindow);
    if (desktop.server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    XcbWindowSystem windows(desktop.server.display());
    XcbPresence presence(desktop.server.display());
    PosixUptimeClock uptime;
    PosixClock clock;
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    const bool away = state.range(0) != 0;
    MeasureDayCycleTicks(state, clock, sampler,
                         away ? PresenceSources{&presence, &uptime, nullptr} : PresenceSources{});
}
BENCHMARK(BM_DayCycleTick)->ArgName("away")->Arg(0)->Arg(1);

}  // namespace
}  // namespace vesmar
