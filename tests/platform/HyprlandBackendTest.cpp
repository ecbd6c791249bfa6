// Hyprland's IPC: the parsers on small replies and event lines, and the backend against fake
// request and event sockets that answer, stream, send garbage, stay silent, or go away.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/hyprland/HyprlandBackend.h"
#include "platform/hyprland/HyprlandMessages.h"
#include "platform/hyprland/HyprlandWindowSystem.h"
#include "platform/ipc/UnixStream.h"
#include "tests/platform/FakeSocketServer.h"
#include "tests/support/MissingTool.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using vesmar::testing::TempFolder;

std::string Active(const std::string& address, int pid, const std::string& title) {
    return R"({"address":")" + address + R"(","mapped":true,"class":"foot","title":")" + title +
           R"(","pid":)" + std::to_string(pid) + R"(,"xwayland":false})";
}

TEST(HyprlandMessagesTest, ParsesTheActiveWindow) {
    struct Case {
        const char* what;
        std::string reply;
        bool parsed;
        WindowId id;
        std::optional<ProcessId> pid;
        std::u16string caption;
    };
    const Case cases[] = {
        {"window", Active("0x55d0c1e2a3b0", 42, "\xED\x95\x9C\xEA\xB8\x80 vim"), true,
         0x55d0c1e2a3b0, 42, u"한글 vim"},
        {"nothing focused", "{}", true, 0, std::nullopt, u""},
        {"no pid", Active("0x1", -1, "t"), true, 1, std::nullopt, u"t"},
        {"invalid UTF-8 and controls", Active("0x2", 5, "a\xC0\xAF\\u0007"), true, 2, 5,
         u"a\uFFFD\uFFFD\a"},
        {"old text reply", "Invalid", false, 0, std::nullopt, u""},
        {"truncated", Active("0x1", 1, "t").substr(0, 30), false, 0, std::nullopt, u""},
        {"address not hex", Active("0xzz", 1, "t"), false, 0, std::nullopt, u""},
        {"no address", R"({"title":"t","pid":1})", false, 0, std::nullopt, u""},
        {"an array", "[]", false, 0, std::nullopt, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<IpcWindow> window = IpcWindow{9, 9, u"stale"};
        ASSERT_EQ(ParseHyprlandActiveWindow(c.reply, window), c.parsed);
        if (!c.parsed) continue;
        ASSERT_EQ(window.has_value(), c.id != 0);
        if (!window) continue;
        EXPECT_EQ(window->id, c.id);
        EXPECT_EQ(window->pid, c.pid);
        EXPECT_EQ(window->caption, c.caption);
    }
    std::optional<IpcWindow> window;
    ASSERT_TRUE(ParseHyprlandActiveWindow(Active("0x3", 1, std::string(1 << 20, 'y')), window));
    EXPECT_EQ(window->caption, std::u16string(kMaxCaptionUnits, u'y'));
}

TEST(HyprlandMessagesTest, TellsWhichEventsTouchTheFocus) {
    const WindowId focused = 0xabc;
    struct Case {
        std::string line;
        bool touches;
    };
    const Case cases[] = {
        {"activewindow>>foot,~/src", true},
        {"activewindowv2>>abc", true},
        {"activewindowv2>>", true},
        {"workspace>>2", true},
        {"focusedmon>>DP-1,2", true},
        {"windowtitle>>abc", true},
        {"windowtitle>>def", false},
        {"windowtitlev2>>abc,new title", true},
        {"windowtitlev2>>def,other", false},
        {"closewindow>>abc", true},
        {"closewindow>>def", false},
        {"openwindow>>def,2,foot,title", false},
        {"windowtitle>>not-hex", true},
        {"garbage without arrows", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HyprlandEventTouchesFocus(c.line, focused), c.touches);
    }
    EXPECT_EQ(ParseHyprlandAddress("0x55d0c1e2a3b0"), 0x55d0c1e2a3b0u);
    EXPECT_EQ(ParseHyprlandAddress("55D0C1E2A3B0"), 0x55d0c1e2a3b0u);
    EXPECT_EQ(ParseHyprlandAddress("0x11112222333344445"), 0u);  // past 64 bits
    EXPECT_EQ(ParseHyprlandAddress("0x"), 0u);
}

TEST(HyprlandMessagesTest, FindsTheSocketFolder) {
    TempFolder folder;
    SessionEnvironment env;
    env.runtimeDir = folder.path();
    env.hyprlandSignature = "v0.40_1700000000";
    // Older releases kept the sockets under /tmp.
    EXPECT_EQ(HyprlandSocketFolder(env), "/tmp/hypr/v0.40_1700000000");
    const std::string current = folder.path() + "/hypr/v0.40_1700000000";
    std::filesystem::create_directories(current);
    CFakeSocketServer requests(current + "/.socket.sock", [](CFakePeer&) {});
    EXPECT_EQ(HyprlandSocketFolder(env), current);
    for (const char* hostile : {"../../etc", "a/b", "..", ""}) {
        env.hyprlandSignature = hostile;
        EXPECT_EQ(HyprlandSocketFolder(env), "") << hostile;
    }
}

// Hyprland's two sockets: the request one answers "j/activewindow" with what the test set and
// closes, as Hyprland does; the event one streams what the test sends.
class FakeHyprland {
  public:
    explicit FakeHyprland(const std::string& folder)
        : requests(folder + "/.socket.sock", [this](CFakePeer& peer) { Answer(peer); }),
          events(folder + "/.socket2.sock", [this](CFakePeer& peer) { listener.Set(peer); }) {}

    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> lock(mutex);
        this->reply = std::move(reply);
    }
    void SendEvent(std::string line) { listener.Send(std::move(line)); }

    std::mutex mutex;
    std::string reply = Active("0x10", 100, "first");
    bool silent = false;
    CFakeEventPeer listener;
    std::atomic<int> asked{0};
    CFakeSocketServer requests;
    CFakeSocketServer events;

  private:
    void Answer(CFakePeer& peer) {
        std::string request;
        if (!peer.Read(14, request) || request != "j/activewindow") return peer.Drop();
        ++asked;
        std::lock_guard<std::mutex> lock(mutex);
        if (silent) return;
        peer.Send(reply);
        peer.CloseAfterSending();
    }
};

class HyprlandBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = CHyprlandWindowSystem::Open(folder.path(), log);
        ASSERT_TRUE(opened) << opened.error().message;
        windows = std::move(opened.value());
    }

    // Ticks until Hyprland has been asked `times` in all, for up to five seconds.
    bool TickUntilAsked(int times) {
        return TickUntil(*windows, [&](WindowId) { return hyprland.asked >= times; });
    }

    TempFolder folder;
    FakeHyprland hyprland{folder.path()};
    CRecordingLog log;  // outlives the backend
    std::unique_ptr<CHyprlandWindowSystem> windows;
};

TEST_F(HyprlandBackendTest, AsksOnlyAfterAnEventAboutTheFocus) {
    EXPECT_EQ(Tick(*windows), 0x10u);
    EXPECT_EQ(windows->WindowProcess(0x10), ProcessId(100));
    EXPECT_EQ(windows->Caption(0x10), u"first");

    // Events about other windows cost nothing: once they stand in the backend's socket, a tick
    // takes them all in and asks nothing.
    hyprland.SendEvent("openwindow>>20,1,foot,other\nwindowtitle>>20\n");
    hyprland.listener.Get()->WaitUntilSent();
    Tick(*windows);
    EXPECT_EQ(hyprland.asked, 1);

    hyprland.SetReply(Active("0x20", 200, "second"));
    hyprland.SendEvent("activewindow>>foot,second\nactivewindowv2>>20\n");
    ASSERT_TRUE(TickUntilAsked(2));
    EXPECT_EQ(Tick(*windows), 0x20u);
    EXPECT_EQ(windows->WindowProcess(0x20), ProcessId(200));
    EXPECT_EQ(windows->Caption(0x20), u"second");
    EXPECT_EQ(windows->Caption(0x10), u"");
    EXPECT_EQ(hyprland.asked, 2);  // once for the focus, never for the events before it

    // A line too long to read may have been about the focus.
    hyprland.SetReply("{}");
    hyprland.SendEvent("windowtitlev2>>20," + std::string(5 << 20, 't') + "\n");
    ASSERT_TRUE(TickUntilAsked(3));
    EXPECT_EQ(Tick(*windows), 0u);
    EXPECT_FALSE(windows->connectionLost());
}

TEST_F(HyprlandBackendTest, CreditsNothingOnABadReplyAndAsksAgain) {
    struct Case {
        const char* what;
        std::string reply;
        bool silent;
    };
    const Case cases[] = {
        {"garbage", "\x01\x02\x03 not json", false},
        {"truncated", Active("0x30", 1, "t").substr(0, 25), false},
        {"huge", Active("0x30", 1, std::string(17 << 20, 'h')), false},
        {"silent", "", true},
    };
    int asked = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(hyprland.mutex);
            hyprland.reply = c.reply;
            hyprland.silent = c.silent;
        }
        hyprland.SendEvent("activewindowv2>>30\n");
        ASSERT_TRUE(TickUntilAsked(++asked));
        EXPECT_EQ(windows->Caption(0x30), u"");
        // Still stale: the next tick asks again, and a good reply is taken.
        {
            std::lock_guard<std::mutex> lock(hyprland.mutex);
            hyprland.reply = Active("0x30", 300, "good");
            hyprland.silent = false;
        }
        EXPECT_EQ(Tick(*windows), 0x30u);
        EXPECT_EQ(windows->Caption(0x30), u"good");
        ++asked;
        EXPECT_FALSE(windows->connectionLost());
    }
}

TEST_F(HyprlandBackendTest, DropsAFloodOfEventsAndAsksOnce) {
    const std::string other = "windowtitlev2>>20," + std::string(1000, 'f') + "\n";
    std::string flood;
    while (flood.size() <= kMaxEventBytesPerTick + 100000) flood += other;
    CFakePeer* listener = hyprland.listener.Get();
    ASSERT_NE(listener, nullptr);
    if (!listener->HoldUnread(4 * int(flood.size()))) {
        VESMAR_SKIP_UNLESS_CI() << "SO_SNDBUFFORCE refused (it needs CAP_NET_ADMIN): the socket "
                                   "cannot hold the flood unread";
    }
    hyprland.SetReply(Active("0x40", 400, "after"));
    listener->Send(flood);
    listener->WaitUntilSent();
    // None of these events is about the focus, but a flood cannot be followed: the backlog is
    // dropped, the stream opened again, and the active window asked once.
    ASSERT_TRUE(TickUntilAsked(2));
    EXPECT_EQ(Tick(*windows), 0x40u);
    EXPECT_EQ(hyprland.events.connections(), 2);
}

TEST_F(HyprlandBackendTest, HyprlandGoingAwayIsALostConnection) {
    hyprland.SendEvent("activewindow>>foo");  // half a line
    hyprland.events.GoAway();
    hyprland.requests.GoAway();
    TickUntil(*windows, [&](WindowId) { return windows->connectionLost(); });
    EXPECT_TRUE(windows->connectionLost());
    EXPECT_EQ(Tick(*windows), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second.rfind("Hyprland is gone: ", 0), 0u) << log.lines[0].second;
}

TEST(HyprlandOpenTest, SaysWhyWhenHyprlandDoesNotAnswer) {
    TempFolder folder;
    SessionEnvironment env;
    env.runtimeDir = folder.path();
    env.hyprlandSignature = "nothing-here";
    std::string whyNot;
    {
        const BackendOpening opening = OpenHyprlandBackend(env, StderrLogger());
        ASSERT_FALSE(opening.ok());
        whyNot = opening.error().message;
    }
    EXPECT_NE(whyNot.find("/tmp/hypr/nothing-here"), std::string::npos) << whyNot;
}

}  // namespace
}  // namespace vesmar
