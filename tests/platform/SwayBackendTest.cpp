// sway's IPC: the parsers on small payloads, the focus followed through events, and the backend
// against a fake sway socket that answers, streams, sends garbage, or goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/ipc/UnixStream.h"
#include "platform/sway/SwayBackend.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayMessages.h"
#include "platform/sway/SwayWindowSystem.h"
#include "tests/platform/FakeSocketServer.h"
#include "tests/support/MissingTool.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using vesmar::testing::TempFolder;

// Builds one sway view as JSON text. The name is pasted in unescaped, so a caller that wants
// control characters passes them already written as JSON escapes, as the control-character case
// below does.
std::string View(int id, int pid, const std::string& name, bool focused = false) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"con","shell":"xdg_shell","pid":)" +
           std::to_string(pid) + R"(,"name":")" + name + R"(","focused":)" +
           (focused ? "true" : "false") + "}";
}

// Nests the views under root (id 1), output (id 3) and workspace (id 4), and puts floating views
// in the workspace's floating_nodes. When workspaceFocused is true, the workspace itself is marked
// focused, which is how sway shows an empty focused workspace.
std::string Tree(const std::string& views, const std::string& floating = "",
                 bool workspaceFocused = false) {
    return R"({"id":1,"type":"root","nodes":[{"id":3,"type":"output","nodes":[{"id":4,)"
           R"("type":"workspace","focused":)" +
           std::string(workspaceFocused ? "true" : "false") + R"(,"nodes":[)" + views +
           R"(],"floating_nodes":[)" + floating + "]}]}]}";
}

std::string WindowEvent(const std::string& change, const std::string& container) {
    return R"({"change":")" + change + R"(","container":)" + container + "}";
}

// An id of 0 in a case means the parse succeeds but finds no focused view, as with an empty
// workspace or a focused split container that holds views.
TEST(SwayTreeTest, FindsTheFocusedViewOrNone) {
    struct Case {
        const char* what;
        std::string reply;
        bool parsed;
        WindowId id;
        std::optional<ProcessId> pid;
        std::u16string caption;
    };
    const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";  // 한글
    const Case cases[] = {
        {"tiled view", Tree(View(5, 100, "a") + "," + View(6, 200, hangul + " b", true)), true, 6,
         200, u"한글 b"},
        {"floating view", Tree(View(5, 100, "a"), View(7, 300, "float", true)), true, 7, 300,
         u"float"},
        {"xwayland view without pid",
         Tree(R"({"id":8,"shell":"xwayland","pid":0,"name":"x","focused":true})"), true, 8,
         std::nullopt, u"x"},
        {"empty workspace", Tree("", "", true), true, 0, std::nullopt, u""},
        {"split container",
         Tree(R"({"id":9,"type":"con","focused":true,"nodes":[)" + View(5, 1, "a") + "]}"), true, 0,
         std::nullopt, u""},
        {"invalid UTF-8 title", Tree(View(5, 1, "a\xFF\xC3", true)), true, 5, 1, u"a\uFFFD\uFFFD"},
        {"control characters and a zero", Tree(View(5, 1, "a\\u0001\\t\\u0000b", true)), true, 5, 1,
         std::u16string(u"a\x01\t\0b", 5)},
        {"null title", Tree(R"({"id":5,"shell":"xdg_shell","pid":1,"name":null,"focused":true})"),
         true, 5, 1, u""},
        {"negative pid", Tree(R"({"id":5,"shell":"xdg_shell","pid":-4,"focused":true})"), true, 5,
         std::nullopt, u""},
        {"garbage", "\x01\x02 not json", false, 0, std::nullopt, u""},
        {"truncated", Tree(View(5, 1, "a", true)).substr(0, 60), false, 0, std::nullopt, u""},
        {"not a tree", R"([1,2,3])", false, 0, std::nullopt, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a stale window with id 99, so a passing case proves the parser
        // replaced or cleared it rather than leaving the old value. After a failed parse, the
        // value is not checked.
        std::optional<IpcWindow> focused = IpcWindow{99, 1, u"stale"};
        ASSERT_EQ(FocusedViewInTree(c.reply, focused), c.parsed);
        if (!c.parsed) continue;
        ASSERT_EQ(focused.has_value(), c.id != 0);
        if (!focused) continue;
        EXPECT_EQ(focused->id, c.id);
        EXPECT_EQ(focused->pid, c.pid);
        EXPECT_EQ(focused->caption, c.caption);
    }
}

// A title of 1 << 20 = 1,048,576 bytes comes back cut to kMaxCaptionUnits units.
TEST(SwayTreeTest, CutsAHugeTitleAndSurvivesDeepNesting) {
    std::optional<IpcWindow> focused;
    ASSERT_TRUE(FocusedViewInTree(Tree(View(5, 1, std::string(1 << 20, 'x'), true)), focused));
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->caption, std::u16string(kMaxCaptionUnits, u'x'));

    // 100,000 levels of containers: walked without recursion.
    std::string deep;
    // Each level opens an object and its nodes array, and the loop below closes both, so the
    // focused view sits 100,000 containers below the workspace.
    for (int i = 0; i < 100000; ++i) deep += R"({"id":20,"nodes":[)";
    deep += View(5, 1, "deep", true);
    for (int i = 0; i < 100000; ++i) deep += "]}";
    ASSERT_TRUE(FocusedViewInTree(Tree(deep), focused));
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->caption, u"deep");
}

// Each case starts from a known focus, applies one event, and checks the focus afterwards. Only a
// focus change, a title change of the same id, a close of the same id, or a workspace focus
// changes the result.
TEST(SwayEventTest, FollowsTheFocus) {
    const IpcWindow a{5, 100, u"a"};
    struct Case {
        const char* what;
        std::uint32_t type;
        std::string payload;
        std::optional<IpcWindow> before;
        WindowId afterId;
        std::u16string afterCaption;
    };
    const Case cases[] = {
        {"focus on another view", kSwayWindowEvent, WindowEvent("focus", View(6, 200, "b")), a, 6,
         u"b"},
        {"focus from nothing", kSwayWindowEvent, WindowEvent("focus", View(6, 200, "b")),
         std::nullopt, 6, u"b"},
        {"title of the focused view", kSwayWindowEvent, WindowEvent("title", View(5, 100, "a2")), a,
         5, u"a2"},
        {"title of another view", kSwayWindowEvent, WindowEvent("title", View(6, 200, "b")), a, 5,
         u"a"},
        {"focused view closes", kSwayWindowEvent, WindowEvent("close", R"({"id":5})"), a, 0, u""},
        {"another view closes", kSwayWindowEvent, WindowEvent("close", View(6, 200, "b")), a, 5,
         u"a"},
        {"a view moves", kSwayWindowEvent, WindowEvent("move", View(6, 200, "b")), a, 5, u"a"},
        {"empty workspace focused", kSwayWorkspaceEvent, R"({"change":"focus","current":{}})", a, 0,
         u""},
        {"workspace created", kSwayWorkspaceEvent, R"({"change":"init","current":{}})", a, 5, u"a"},
        {"garbage window event", kSwayWindowEvent, "{\"change\":", a, 5, u"a"},
        {"event without container", kSwayWindowEvent, R"({"change":"focus"})", a, 5, u"a"},
        {"other event type", kSwayEventBit | 7, WindowEvent("focus", View(6, 200, "b")), a, 5,
         u"a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<IpcWindow> focused = c.before;
        // ApplySwayEvent updates focused in place, and its result is not checked. A malformed
        // payload or an unknown type must leave the window that was there before.
        ApplySwayEvent(focused, c.type, c.payload);
        // No window is compared as id 0 with an empty caption, matching how the cases write it.
        EXPECT_EQ(focused ? focused->id : 0, c.afterId);
        EXPECT_EQ(focused ? focused->caption : u"", c.afterCaption);
    }
}

// A sway that answers SUBSCRIBE and GET_TREE, and streams what the test sends on the
// subscribed connection.
class FakeSway {
  public:
    // The server is the last member, so mutex, tree, subscriber and the counter are all built
    // before it can call Serve. It is also destroyed first, before them.
    explicit FakeSway(const std::string& path)
        : server(path, [this](CFakePeer& peer) { Serve(peer); }) {}

    void SetTree(std::string tree) {
        std::lock_guard<std::mutex> lock(mutex);
        this->tree = std::move(tree);
    }
    void SendEvent(std::uint32_t type, const std::string& payload) {
        subscriber.Send(EncodeSwayMessage(type, payload));
    }
    // Dereferences whatever the subscribed connection holds, so call it only after the backend has
    // sent SUBSCRIBE, as each test does after Open.
    CFakePeer& Subscriber() { return *subscriber.Get(); }

    std::mutex mutex;
    std::string tree = Tree(View(5, 100, "first", true));
    std::string subscribeReply = R"({"success":true})";
    CFakeEventPeer subscriber;
    // Counts GET_TREE requests. It is atomic because the tests read it without taking the mutex
    // while Serve increments it.
    std::atomic<int> treeRequests{0};
    CFakeSocketServer server;

  private:
    void Serve(CFakePeer& peer) {
        std::string header, payload;
        // Reads a 14-byte header, copying the length from bytes 6 to 9 and the type from bytes 10
        // to 13 in host order. The loop ends when a read fails or the peer closes, and a request
        // of any other type is read but gets no reply.
        while (peer.Read(14, header, 20000)) {
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header.data() + 6, 4);
            std::memcpy(&type, header.data() + 10, 4);
            if (!peer.Read(length, payload)) return;
            // Holding the mutex while replying means a SetTree or a change to the replies from the
            // test never mixes with a reply in progress.
            std::lock_guard<std::mutex> lock(mutex);
            if (type == kSwaySubscribe) {
                peer.Send(EncodeSwayMessage(type, subscribeReply));
                // From now on, SendEvent and Subscriber write on this connection, the one that
                // subscribed.
                subscriber.Set(peer);
            } else if (type == kSwayGetTree) {
                ++treeRequests;
                peer.Send(EncodeSwayMessage(type, tree));
            }
        }
    }
};

// Ticks until the foreground window is want, for up to five seconds: events travel on their own.
bool Eventually(CSwayWindowSystem& windows, WindowId want) {
    return TickUntil(windows, [want](WindowId foreground) { return foreground == want; });
}

class SwayBackendTest : public ::testing::Test {
  protected:
    // When opening fails, this records a failed expectation with the error's message and returns
    // nullptr, which each caller then stops on with ASSERT_TRUE.
    std::unique_ptr<CSwayWindowSystem> Open() {
        auto windows = CSwayWindowSystem::Open(sway.server.path(), log);
        EXPECT_TRUE(windows) << windows.error().message;
        return windows ? std::move(windows.value()) : nullptr;
    }

    CRecordingLog log;

    TempFolder folder;
    // Declared after folder, so the temporary folder exists before the fake socket is made inside
    // it.
    FakeSway sway{folder.path() + "/sway.sock"};
};

TEST_F(SwayBackendTest, ReadsTheTreeThenFollowsEventsWithoutAsking) {
    auto windows = Open();
    ASSERT_TRUE(windows);
    // The first tick reports view 5 from the tree read while opening. An owner of 0 is expected
    // for it.
    EXPECT_EQ(Tick(*windows), 5u);
    EXPECT_EQ(windows->WindowProcess(5), ProcessId(100));
    EXPECT_EQ(windows->Caption(5), u"first");
    EXPECT_EQ(windows->Owner(5), 0u);

    sway.SendEvent(kSwayWindowEvent,
                   WindowEvent("focus", R"({"id":6,"shell":"xwayland","pid":200,"name":"X"})"));
    ASSERT_TRUE(Eventually(*windows, 6));
    EXPECT_EQ(windows->WindowProcess(6), ProcessId(200));
    EXPECT_EQ(windows->Caption(6), u"X");
    // Nothing is said about a window that no longer has the focus.
    EXPECT_EQ(windows->WindowProcess(5), std::nullopt);
    EXPECT_EQ(windows->Caption(5), u"");

    sway.SendEvent(kSwayWindowEvent, WindowEvent("close", R"({"id":6})"));
    ASSERT_TRUE(Eventually(*windows, 0));
    for (int i = 0; i < 100; ++i) Tick(*windows);
    // After a focus event, a close event and a hundred idle ticks, there was still only one
    // GET_TREE. So the focus was followed through events alone, and the backend's own request
    // count stays at 2.
    EXPECT_EQ(sway.treeRequests, 1);
    EXPECT_EQ(windows->requests(), 2u);
    EXPECT_FALSE(windows->connectionLost());
}

TEST_F(SwayBackendTest, StartsAfreshAfterGarbageOrAnOverlongMessage) {
    auto windows = Open();
    ASSERT_TRUE(windows);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"bad magic", "i4-ipc\x10\0\0\0\x03\0\0\x80" + std::string(16, 'x')},
        {"overlong event", EncodeSwayMessage(kSwayWindowEvent, std::string(17 << 20, ' '))},
    };
    // Each case sets a tree with a new id (6, then 7). Seeing that id proves the backend dropped
    // the stream and read the tree again, exactly once per case.
    WindowId want = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++want;
        // Each case gets a fresh tree before the bad bytes are sent. The overlong case encodes a
        // payload of 17 << 20 = 17,825,792 bytes.
        sway.SetTree(Tree(View(int(want), 100, "fresh", true)));
        const int before = sway.treeRequests;
        sway.Subscriber().Send(c.bytes);
        ASSERT_TRUE(Eventually(*windows, want));
        EXPECT_EQ(sway.treeRequests, before + 1);
        EXPECT_EQ(windows->Caption(want), u"fresh");
        EXPECT_FALSE(windows->connectionLost());
    }
}

TEST_F(SwayBackendTest, DropsAFloodOfEventsAndReadsTheTreeAgain) {
    auto windows = Open();
    ASSERT_TRUE(windows);
    sway.SetTree(Tree(View(9, 900, "after the flood", true)));
    // More event bytes than one tick takes in, all there before the tick.
    std::string flood;
    const std::string rename = EncodeSwayMessage(
        kSwayWindowEvent, WindowEvent("title", View(6, 200, std::string(1000, 'f'))));
    while (flood.size() <= kMaxEventBytesPerTick + 100000) flood += rename;
    // Asks the socket to buffer four times the flood, so every byte is waiting before the next
    // tick reads. Without that, the backend could keep up and never see a flood.
    if (!sway.Subscriber().HoldUnread(4 * int(flood.size()))) {
        VESMAR_SKIP_UNLESS_CI() << "SO_SNDBUFFORCE refused (it needs CAP_NET_ADMIN): the socket "
                                   "cannot hold the flood unread";
    }
    sway.Subscriber().Send(flood);
    sway.Subscriber().WaitUntilSent();
    ASSERT_TRUE(Eventually(*windows, 9));
    EXPECT_EQ(windows->Caption(9), u"after the flood");
    // Two tree reads: the one made while opening, and one after the flood is dropped.
    EXPECT_EQ(sway.treeRequests, 2);
}

TEST_F(SwayBackendTest, SwayGoingAwayIsALostConnection) {
    auto windows = Open();
    ASSERT_TRUE(windows);
    // Half a message, then sway ends.
    sway.Subscriber().Send(EncodeSwayMessage(kSwayWindowEvent, "{}").substr(0, 9));
    sway.server.GoAway();
    ASSERT_TRUE(Eventually(*windows, 0));
    EXPECT_TRUE(windows->connectionLost());
    // Said once, to the logger the backend was opened with.
    for (int i = 0; i < 3; ++i) Tick(*windows);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::kWarning);
    EXPECT_EQ(log.lines[0].second.rfind("sway is gone: ", 0), 0u) << log.lines[0].second;
}

TEST_F(SwayBackendTest, RefusesWhatIsNotSway) {
    struct Case {
        const char* what;
        std::string subscribeReply;
        std::string tree;
    };
    const Case cases[] = {
        {"subscription refused", R"({"success":false})", Tree("")},
        {"subscription answered with garbage", R"(["true"])", Tree("")},
        {"tree not JSON", R"({"success":true})", "<html>"},
        {"tree truncated", R"({"success":true})", Tree(View(5, 1, "a", true)).substr(0, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Serve reads these fields under the same mutex. Each case then opens a new connection
            // that gets the changed replies.
            std::lock_guard<std::mutex> lock(sway.mutex);
            sway.subscribeReply = c.subscribeReply;
            sway.tree = c.tree;
        }
        const auto windows = CSwayWindowSystem::Open(sway.server.path(), StderrLogger());
        // Every case must fail to open, and with a message that is not empty.
        ASSERT_FALSE(windows);
        EXPECT_FALSE(windows.error().message.empty());
    }
}

TEST(SwayOpenTest, SaysWhyWhenNothingAnswers) {
    TempFolder folder;
    SessionEnvironment env;
    env.swaySocket = folder.path() + "/missing.sock";
    std::string whyNot;
    {
        const BackendOpening opening = OpenSwayBackend(env, StderrLogger());
        ASSERT_FALSE(opening.ok());
        whyNot = opening.error().message;
    }
    // The message for a socket that is not there names its path.
    EXPECT_NE(whyNot.find("missing.sock"), std::string::npos) << whyNot;

    // A peer that takes the connection and never answers: a bounded wait.
    CFakeSocketServer silent(folder.path() + "/silent.sock", [](CFakePeer& peer) {
        std::string ignored;
        // Takes the connection and only reads, never replying, for up to 10000 of the peer's time
        // units. Opening has to give up on its own and say that nothing answered.
        peer.Read(1 << 20, ignored, 10000);
    });
    env.swaySocket = silent.path();
    {
        const BackendOpening opening = OpenSwayBackend(env, StderrLogger());
        ASSERT_FALSE(opening.ok());
        whyNot = opening.error().message;
    }
    EXPECT_NE(whyNot.find("did not answer"), std::string::npos) << whyNot;
}

}  // namespace
}  // namespace vesmar
