// niri's IPC: the reply and event parsers on small lines, and the backend against a fake niri
// socket that answers, streams, sends garbage, or goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/ipc/UnixStream.h"
#include "platform/niri/NiriBackend.h"
#include "platform/niri/NiriMessages.h"
#include "platform/niri/NiriWindowSystem.h"
#include "tests/platform/FakeSocketServer.h"
#include "tests/support/MissingTool.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using vesmar::testing::TempFolder;

std::string Window(int id, int pid, const std::string& title, bool focused) {
    return R"({"id":)" + std::to_string(id) + R"(,"title":")" + title +
           R"(","app_id":"foot","pid":)" + std::to_string(pid) +
           R"(,"workspace_id":1,"is_focused":)" + (focused ? "true" : "false") + "}";
}

// Each case gives one reply line, whether ParseNiriFocusedWindow accepts it, and the window it
// should yield. FocusedWindow null is accepted with no window, read below as id 0 and an empty
// caption; an Err reply, another Ok reply, a window without its id, a cut-off line and non-JSON
// bytes are all refused.
TEST(NiriMessagesTest, ParsesTheFocusedWindowReply) {
    struct Case {
        const char* what;
        std::string reply;
        bool parsed;
        WindowId id;
        std::u16string caption;
    };
    // The first title is UTF-8 and must come back as the same text in UTF-16.
    const Case cases[] = {
        {"window", R"({"Ok":{"FocusedWindow":)" + Window(7, 70, "\xC3\x9C b", true) + "}}", true, 7,
         u"Ü b"},
        {"nothing focused", R"({"Ok":{"FocusedWindow":null}})", true, 0, u""},
        {"error", R"({"Err":"unknown request"})", false, 0, u""},
        {"other reply", R"({"Ok":{"Version":"0.1"}})", false, 0, u""},
        {"window without id", R"({"Ok":{"FocusedWindow":{"title":"t"}}})", false, 0, u""},
        {"truncated", R"({"Ok":{"FocusedWindow":{"id":7,"tit)", false, 0, u""},
        {"garbage", "\xFF\xFE", false, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = ParseNiriFocusedWindow(c.reply);
        ASSERT_EQ(parsed.ok(), c.parsed) << (parsed ? "" : parsed.error().message);
        if (!c.parsed) {
            // Every refusal must say why.
            EXPECT_FALSE(parsed.error().message.empty());
            continue;
        }
        const std::optional<IpcWindow>& window = parsed.value();
        EXPECT_EQ(window ? window->id : 0, c.id);
        EXPECT_EQ(window ? window->caption : u"", c.caption);
    }
}

// One CNiriWindows takes every line in turn, so each step starts from the state the steps above
// left. A focus change to an id never described, or the focused window closing, leaves no focused
// window rather than the previous one.
TEST(NiriMessagesTest, FollowsTheFocusThroughEvents) {
    CNiriWindows windows;
    struct Step {
        const char* what;
        std::string line;
        bool json;
        WindowId focused;
        std::u16string caption;
    };
    const Step steps[] = {
        {"the whole state",
         R"({"WindowsChanged":{"windows":[)" + Window(1, 10, "one", false) + "," +
             Window(2, 20, "two", true) + "]}}",
         true, 2, u"two"},
        {"focus moves", R"({"WindowFocusChanged":{"id":1}})", true, 1, u"one"},
        {"title of the focused window",
         R"({"WindowOpenedOrChanged":{"window":)" + Window(1, 10, "one\\u0000 new", true) + "}}",
         true, 1, std::u16string(u"one\0 new", 8)},
        {"a new focused window",
         R"({"WindowOpenedOrChanged":{"window":)" + Window(3, 30, "three\xF0\x9F\x98\x80", true) +
             "}}",
         true, 3, u"three😀"},
        {"title of another window",
         R"({"WindowOpenedOrChanged":{"window":)" + Window(1, 10, "one again", false) + "}}", true,
         3, u"three😀"},
        {"another window closes", R"({"WindowClosed":{"id":1}})", true, 3, u"three😀"},
        {"events it does not follow", R"({"WorkspaceActivated":{"id":2,"focused":true}})", true, 3,
         u"three😀"},
        {"focus on a window never described", R"({"WindowFocusChanged":{"id":99}})", true, 0, u""},
        {"focus back", R"({"WindowFocusChanged":{"id":2}})", true, 2, u"two"},
        {"the focused window closes", R"({"WindowClosed":{"id":2}})", true, 0, u""},
        {"focus on nothing", R"({"WindowFocusChanged":{"id":null}})", true, 0, u""},
        {"garbage", "{\"WindowFocusChanged\":", false, 0, u""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Apply reports whether the line was JSON, not whether it changed anything: the
        // WorkspaceActivated line returns true and leaves the focus on window 3.
        EXPECT_EQ(windows.Apply(step.line), step.json);
        const IpcWindow* focused = windows.Focused();
        EXPECT_EQ(focused ? focused->id : 0, step.focused);
        EXPECT_EQ(focused ? focused->caption : u"", step.caption);
    }
}

// 5000 windows with 600-character titles, only the last one, id 5000, focused. The store stops at
// kMaxWindows; window 1 is kept and can be focused afterwards.
TEST(NiriMessagesTest, KeepsABoundedNumberOfWindows) {
    CNiriWindows windows;
    std::string all = R"({"WindowsChanged":{"windows":[)";
    for (int id = 1; id <= 5000; ++id) {
        all += (id > 1 ? "," : "") + Window(id, id, std::string(600, 'w'), id == 5000);
    }
    all += "]}}";
    ASSERT_TRUE(windows.Apply(all));
    EXPECT_EQ(windows.size(), CNiriWindows::kMaxWindows);
    // The focused window was past the bound: nothing is credited rather than a wrong title.
    EXPECT_EQ(windows.Focused(), nullptr);
    ASSERT_TRUE(windows.Apply(R"({"WindowFocusChanged":{"id":1}})"));
    ASSERT_NE(windows.Focused(), nullptr);
    // Captions are cut to kMaxCaptionUnits, so this holds only while that bound is at most the 600
    // units of each title.
    EXPECT_EQ(windows.Focused()->caption, std::u16string(kMaxCaptionUnits, u'w'));
}

// A niri that answers "FocusedWindow" with what the test set, and for "EventStream" says
// Handled, sends the whole state, then streams what the test sends.
class FakeNiri {
  public:
    // Serve is what the server runs for a peer. The server is the last member, so the mutex, the
    // replies, the listener and the counter are built before it can hand Serve a peer, and it is
    // destroyed before them.
    explicit FakeNiri(const std::string& path)
        : server(path, [this](CFakePeer& peer) { Serve(peer); }) {}

    void SendEvent(std::string line) { listener.Send(std::move(line)); }

    // Guards focused and state, which tests rewrite while Serve reads them.
    std::mutex mutex;
    std::string focused = R"({"Ok":{"FocusedWindow":)" + Window(1, 10, "one", true) + "}}";
    std::string state = R"({"WindowsChanged":{"windows":[)" + Window(1, 10, "one", true) + "]}}";
    CFakeEventPeer listener;
    // Counts EventStream requests, so a test can tell that the backend opened the stream again.
    std::atomic<int> streams{0};
    CFakeSocketServer server;

  private:
    // Reads one request line per connection and compares it as a JSON string, quotes included. The
    // lock is held while replying, so a test's rewrite of state is not read half done. For
    // EventStream the Handled reply and the whole state go out before the peer becomes the
    // listener, so the test's events follow the snapshot.
    void Serve(CFakePeer& peer) {
        std::string request;
        if (!peer.ReadLine(request)) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (request == R"("FocusedWindow")") {
            peer.Send(focused + "\n");
        } else if (request == R"("EventStream")") {
            peer.Send("{\"Ok\":\"Handled\"}\n" + state + "\n");
            listener.Set(peer);
            ++streams;
        } else {
            peer.Send("{\"Err\":\"unknown\"}\n");
        }
    }
};

class NiriBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = CNiriWindowSystem::Open(niri.server.path(), log);
        ASSERT_TRUE(opened) << opened.error().message;
        windows = std::move(opened.value());
    }

    bool Eventually(WindowId want, const std::u16string& caption) {
        return TickUntil(*windows, [&](WindowId foreground) {
            return foreground == want && windows->Caption(want) == caption;
        });
    }

    TempFolder folder;
    FakeNiri niri{folder.path() + "/niri.sock"};
    CRecordingLog log;  // outlives the backend
    std::unique_ptr<CNiriWindowSystem> windows;
};

// The first tick finds window 1 from what the backend read at start; window 2 then arrives only as
// a stream event.
TEST_F(NiriBackendTest, FollowsTheStreamWithoutAsking) {
    EXPECT_EQ(Tick(*windows), 1u);
    EXPECT_EQ(windows->WindowProcess(1), ProcessId(10));
    niri.SendEvent(R"({"WindowOpenedOrChanged":{"window":)" + Window(2, 20, "two", true) + "}}\n");
    ASSERT_TRUE(Eventually(2, u"two"));
    EXPECT_EQ(windows->WindowProcess(2), ProcessId(20));
    EXPECT_EQ(windows->WindowProcess(1), std::nullopt);
    // A hundred idle ticks must not ask niri again.
    for (int i = 0; i < 100; ++i) Tick(*windows);
    EXPECT_EQ(windows->requests(), 2u);  // the stream and FocusedWindow, at start
}

// The second case is one line of 17 << 20 bytes, 17,825,792 x's. Before each case the state is set
// to a new focused id, 2 then 3, titled fresh; seeing it proves the backend read a new snapshot,
// and the counter must rise by exactly one each time.
TEST_F(NiriBackendTest, StartsTheStreamAgainAfterGarbageOrAnOverlongLine) {
    const std::string cases[] = {
        "<html>garbage</html>\n",
        R"({"WindowOpenedOrChanged":{"window":{"id":1,"title":")" + std::string(17 << 20, 'x') +
            "\"}}}\n",
    };
    int streams = niri.streams;
    int id = 1;
    for (const std::string& bytes : cases) {
        ++id;
        {
            std::lock_guard<std::mutex> lock(niri.mutex);
            niri.state =
                R"({"WindowsChanged":{"windows":[)" + Window(id, 10, "fresh", true) + "]}}";
        }
        niri.SendEvent(bytes);
        ASSERT_TRUE(Eventually(WindowId(id), u"fresh"));
        EXPECT_EQ(niri.streams, ++streams);
        // Starting over is not a lost connection.
        EXPECT_FALSE(windows->connectionLost());
    }
}

// The flood repeats one rename line of about 1000 bytes until it passes kMaxEventBytesPerTick by
// more than 100000 bytes. State is set to window 9 first, so once 9 is focused the backend has
// dropped the flood and opened a second stream.
TEST_F(NiriBackendTest, DropsAFloodOfEventsAndStartsTheStreamAgain) {
    {
        std::lock_guard<std::mutex> lock(niri.mutex);
        niri.state = R"({"WindowsChanged":{"windows":[)" + Window(9, 90, "after", true) + "]}}";
    }
    const std::string rename = R"({"WindowOpenedOrChanged":{"window":)" +
                               Window(2, 20, std::string(1000, 'f'), false) + "}}\n";
    std::string flood;
    while (flood.size() <= kMaxEventBytesPerTick + 100000) flood += rename;
    CFakePeer* listener = niri.listener.Get();
    ASSERT_NE(listener, nullptr);
    // The socket must buffer four times the flood so all of it lies unread before the backend
    // reads; per the message this needs SO_SNDBUFFORCE.
    if (!listener->HoldUnread(4 * int(flood.size()))) {
        VESMAR_SKIP_UNLESS_CI() << "SO_SNDBUFFORCE refused (it needs CAP_NET_ADMIN): the socket "
                                   "cannot hold the flood unread";
    }
    listener->Send(flood);
    listener->WaitUntilSent();
    ASSERT_TRUE(Eventually(9, u"after"));
    EXPECT_EQ(niri.streams, 2);
}

// Half a line, then the server gone: the backend marks the connection lost, later ticks report
// nothing, and exactly one log line says so.
TEST_F(NiriBackendTest, NiriGoingAwayIsALostConnection) {
    niri.SendEvent(R"({"WindowFocusChanged":)");  // half a line
    niri.server.GoAway();
    TickUntil(*windows, [&](WindowId) { return windows->connectionLost(); });
    EXPECT_TRUE(windows->connectionLost());
    EXPECT_EQ(Tick(*windows), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second.rfind("niri is gone: ", 0), 0u) << log.lines[0].second;
}

// Nothing at the socket path gives an error naming the socket; a socket that answers every request
// with Err gives one naming the event stream. Each opening lives in its own block, so it is
// destroyed before the next step.
TEST(NiriOpenTest, SaysWhyWhenNiriDoesNotAnswer) {
    TempFolder folder;
    SessionEnvironment env;
    env.niriSocket = folder.path() + "/missing.sock";
    std::string whyNot;
    {
        const BackendOpening opening = OpenNiriBackend(env, StderrLogger());
        ASSERT_FALSE(opening.ok());
        whyNot = opening.error().message;
    }
    EXPECT_NE(whyNot.find("missing.sock"), std::string::npos) << whyNot;

    CFakeSocketServer refusing(folder.path() + "/refusing.sock", [](CFakePeer& peer) {
        std::string request;
        if (peer.ReadLine(request)) peer.Send("{\"Err\":\"no\"}\n");
    });
    env.niriSocket = refusing.path();
    {
        const BackendOpening opening = OpenNiriBackend(env, StderrLogger());
        ASSERT_FALSE(opening.ok());
        whyNot = opening.error().message;
    }
    EXPECT_NE(whyNot.find("event stream"), std::string::npos) << whyNot;
}

}  // namespace
}  // namespace vesmar
