// What one tick of recording costs through the compositors' own IPC: sway (a real one when
// SWAYSOCK names it, and a fake socket), Hyprland and niri (fake sockets). A quiet tick takes in
// nothing and asks nothing; an "event" tick first receives one title change of the focused
// window (and, for Hyprland, asks for the active window once).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/hyprland/HyprlandWindowSystem.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/niri/NiriWindowSystem.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayWindowSystem.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"
#include "tests/platform/FakeSocketServer.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

// The window system opened, or null with why left in whyNot for the benchmark to skip with.
template <class T>
std::unique_ptr<T> Opened(Result<std::unique_ptr<T>> opened, std::string& whyNot) {
    if (opened) return std::move(opened.value());
    whyNot = opened.error().message;
    return nullptr;
}

enum class Backend { kSway, kHyprland, kNiri };

std::string OwnPid() { return std::to_string(getpid()); }

std::string Title(int n) { return "Document " + std::to_string(n) + ".txt \xE2\x80\x94 Editor"; }

// A fake compositor holding one focused window of this process, that sends title changes.
class FakeDesktop {
  public:
    explicit FakeDesktop(Backend backend) : m_backend(backend) {
        const std::string& dir = m_folder.path();
        switch (backend) {
            case Backend::kSway:
                m_servers.push_back(std::make_unique<CFakeSocketServer>(
                    dir + "/sway.sock", [this](CFakePeer& peer) { ServeSway(peer); }));
                break;
            case Backend::kHyprland:
                m_servers.push_back(std::make_unique<CFakeSocketServer>(
                    dir + "/.socket.sock", [this](CFakePeer& peer) { ServeHyprland(peer); }));
                m_servers.push_back(std::make_unique<CFakeSocketServer>(
                    dir + "/.socket2.sock", [this](CFakePeer& peer) { m_listener.Set(peer); }));
                break;
            case Backend::kNiri:
                m_servers.push_back(std::make_unique<CFakeSocketServer>(
                    dir + "/niri.sock", [this](CFakePeer& peer) { ServeNiri(peer); }));
                break;
        }
    }

    std::unique_ptr<CIpcWindowSystem> Open(std::string& whyNot) {
        const std::string& dir = m_folder.path();
        switch (m_backend) {
            case Backend::kSway:
                return Opened(CSwayWindowSystem::Open(dir + "/sway.sock", StderrLogger()), whyNot);
            case Backend::kHyprland:
                return Opened(CHyprlandWindowSystem::Open(dir, StderrLogger()), whyNot);
            case Backend::kNiri:
                return Opened(CNiriWindowSystem::Open(dir + "/niri.sock", StderrLogger()), whyNot);
        }
        return nullptr;
    }

    // Sends a title change of the focused window and waits until it is in the client's socket.
    void ChangeTitle() {
        ++m_title;
        std::string event;
        switch (m_backend) {
            case Backend::kSway:
                event = EncodeSwayMessage(kSwayWindowEvent,
                                          R"({"change":"title","container":)" + SwayView() + "}");
                break;
            case Backend::kHyprland:
                event = "windowtitlev2>>5a5a," + Title(m_title.load()) + "\n";
                break;
            case Backend::kNiri:
                event = R"({"WindowOpenedOrChanged":{"window":)" + NiriWindow() + "}}\n";
                break;
        }
        CFakePeer* listener = m_listener.Get();
        listener->Send(std::move(event));
        listener->WaitUntilSent();
    }

  private:
    std::string SwayView() {
        return R"({"id":12,"type":"con","shell":"xdg_shell","pid":)" + OwnPid() + R"(,"name":")" +
               Title(m_title.load()) + R"(","focused":true})";
    }
    std::string NiriWindow() {
        return R"({"id":12,"title":")" + Title(m_title.load()) + R"(","app_id":"editor","pid":)" +
               OwnPid() + R"(,"workspace_id":1,"is_focused":true})";
    }

    void ServeSway(CFakePeer& peer) {
        std::string header, payload;
        while (peer.Read(14, header, 600000)) {
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header.data() + 6, 4);
            std::memcpy(&type, header.data() + 10, 4);
            if (!peer.Read(length, payload)) return;
            if (type == kSwaySubscribe) {
                peer.Send(EncodeSwayMessage(type, R"({"success":true})"));
                m_listener.Set(peer);
            } else {
                peer.Send(EncodeSwayMessage(type, R"({"id":1,"nodes":[)" + SwayView() + "]}"));
            }
        }
    }
    void ServeHyprland(CFakePeer& peer) {
        std::string request;
        if (!peer.Read(14, request)) return;
        peer.Send(R"({"address":"0x5a5a","class":"editor","title":")" + Title(m_title.load()) +
                  R"(","pid":)" + OwnPid() + "}");
        peer.CloseAfterSending();
    }
    void ServeNiri(CFakePeer& peer) {
        std::string request;
        if (!peer.ReadLine(request)) return;
        if (request == R"("EventStream")") {
            peer.Send("{\"Ok\":\"Handled\"}\n{\"WindowsChanged\":{\"windows\":[" + NiriWindow() +
                      "]}}\n");
            m_listener.Set(peer);
        } else {
            peer.Send(R"({"Ok":{"FocusedWindow":)" + NiriWindow() + "}}\n");
        }
    }

    Backend m_backend;
    testing::TempFolder m_folder;
    CFakeEventPeer m_listener;
    std::atomic<int> m_title{0};
    std::vector<std::unique_ptr<CFakeSocketServer>> m_servers;
};

void Measure(benchmark::State& state, CIpcWindowSystem& windows, FakeDesktop* events) {
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;
    const std::uint64_t requestsBefore = windows.requests();
    for (auto _ : state) {
        if (events != nullptr) {
            state.PauseTiming();
            events->ChangeTitle();
            state.ResumeTiming();
        }
        sampler.Sample(captions, filenames, 3000);
    }
    state.counters["requests_per_tick"] =
        double(windows.requests() - requestsBefore) / double(state.iterations());
    const std::size_t wantCaptions = events != nullptr ? std::size_t(state.iterations()) : 1;
    if (captions.size() != wantCaptions || filenames.size() != 1) {
        state.SkipWithError("wrong credit");
    }
}

void BM_FakeSocketTick(benchmark::State& state) {
    FakeDesktop desktop(static_cast<Backend>(state.range(0)));
    std::string whyNot;
    std::unique_ptr<CIpcWindowSystem> windows = desktop.Open(whyNot);
    if (!windows) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    Measure(state, *windows, state.range(1) != 0 ? &desktop : nullptr);
}
BENCHMARK(BM_FakeSocketTick)
    ->ArgNames({"backend", "event"})
    ->ArgsProduct({{int(Backend::kSway), int(Backend::kHyprland), int(Backend::kNiri)}, {0}});
// The fake keeps a thread per connection, and Hyprland's request is a connection: a bounded run.
BENCHMARK(BM_FakeSocketTick)
    ->ArgNames({"backend", "event"})
    ->ArgsProduct({{int(Backend::kSway), int(Backend::kHyprland), int(Backend::kNiri)}, {1}})
    ->Iterations(1000);

// A real sway named by SWAYSOCK, with a window of another process focused.
void BM_SwayTick(benchmark::State& state) {
    const char* socket = std::getenv("SWAYSOCK");
    std::string whyNot = "SWAYSOCK is not set";
    std::unique_ptr<CSwayWindowSystem> windows =
        socket != nullptr ? Opened(CSwayWindowSystem::Open(socket, StderrLogger()), whyNot)
                          : nullptr;
    if (!windows || windows->ForegroundWindow() == 0) {
        state.SkipWithError(windows ? "no window has the focus" : whyNot.c_str());
        return;
    }
    Measure(state, *windows, nullptr);
}
BENCHMARK(BM_SwayTick);

}  // namespace
}  // namespace vesmar
