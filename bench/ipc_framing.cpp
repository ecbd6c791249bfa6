// What cutting messages out of a backlog costs, framing only (no JSON): the most event bytes one
// tick takes in (kMaxEventBytesPerTick), all in the socket before the clock starts, taken off
// as sway's length-prefixed messages (framing 0) or as the lines of Hyprland and niri (framing
// 1), each of range(1) bytes with its header or newline. A flood of small events is where a
// framing that moves the rest of the buffer after every message shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"
#include "platform/sway/SwayIpc.h"
#include "tests/platform/FakeSocketServer.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

enum class Framing { kSway, kLines };

// Takes every whole message off stream without waiting; how many.
std::size_t TakeAll(CUnixStream& stream, Framing framing) {
    std::size_t taken = 0;
    if (framing == Framing::kSway) {
        CSwayMessageReader reader(stream, 16 << 20);
        std::uint32_t type = 0;
        std::string payload;
        while (reader.Next(type, payload, 0) == CSwayMessageReader::Result::kMessage) ++taken;
    } else {
        CLineReader reader(stream, 16 << 20);
        std::string line;
        while (reader.Next(line, 0) == CLineReader::Result::kLine) ++taken;
    }
    return taken;
}

void BM_TakeBacklog(benchmark::State& state) {
    const auto framing = static_cast<Framing>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    const std::string one = framing == Framing::kSway
                                ? EncodeSwayMessage(kSwayWindowEvent, std::string(size - 14, 'x'))
                                : std::string(size - 1, 'x') + "\n";
    std::string backlog;
    std::size_t count = 0;
    for (; backlog.size() + one.size() <= kMaxEventBytesPerTick; ++count) backlog += one;

    testing::TempFolder folder;
    CFakeEventPeer events;
    CFakeSocketServer server(folder.path() + "/events.sock",
                             [&events](CFakePeer& peer) { events.Set(peer); });
    auto connected = CUnixStream::Connect(server.path());
    std::unique_ptr<CUnixStream> stream = connected ? std::move(connected.value()) : nullptr;
    CFakePeer* peer = stream ? events.Get() : nullptr;
    if (peer == nullptr || !peer->HoldUnread(int(2 * backlog.size()))) {
        state.SkipWithError("the socket cannot hold the backlog unread (not root)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        peer->Send(backlog);
        peer->WaitUntilSent();
        state.ResumeTiming();
        if (TakeAll(*stream, framing) != count) {
            state.SkipWithError("messages lost");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(backlog.size()));
    state.counters["messages"] = double(count);
}
BENCHMARK(BM_TakeBacklog)
    ->ArgNames({"framing", "bytes"})
    ->ArgsProduct({{int(Framing::kSway), int(Framing::kLines)}, {100, 300, 1000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesmar
