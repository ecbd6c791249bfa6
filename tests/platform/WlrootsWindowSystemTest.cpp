// The wlroots backend against a small compositor of the test's own (libwayland-server on a
// thread) that offers zwlr_foreign_toplevel_manager_v1: the windows it announces, hostile
// titles, no request per tick, and a compositor that stops or goes away.
#include "platform/wlroots/WlrootsWindowSystem.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/TextConversion.h"
#include "tests/platform/FakeWaylandDisplay.h"
#include "tests/support/TempFolder.h"
#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

namespace vesmar {
namespace {

// The compositor's own record of one window. parent is an index into m_toplevels, with -1 for
// none. Closed windows stay in the vector so that indexes held by tests and parent fields keep
// pointing at the same window.
struct FakeToplevel {
    std::string title;
    std::string appId;
    bool activated = false;
    int parent = -1;
    bool closed = false;
    std::vector<wl_resource*> resources;  // one per bound manager
};

class FakeCompositor {
  public:
    // The manager is offered at version 3; without it the client finds no such global, which
    // SaysWhyItCannotOpen relies on.
    explicit FakeCompositor(bool offerManager = true) {
        if (offerManager) {
            wl_global_create(m_server.display(), &zwlr_foreign_toplevel_manager_v1_interface, 3,
                             this, BindManager);
        }
        m_server.Start();
    }
    ~FakeCompositor() { m_server.Stop(); }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    std::string socket() const { return m_server.socket(); }

    // Runs fn on the compositor's thread, sends what it queued, and returns once that is done.
    void Run(const std::function<void()>& fn) { m_server.Run(fn); }

    // Returns the index that tests later pass to Change, to Close and as a parent.
    int Add(const std::string& title, const std::string& appId, bool activated, int parent = -1) {
        int index = -1;
        Run([&] { index = AddNow(title, appId, activated, parent); });
        return index;
    }
    // On the compositor's thread (inside Run).
    int AddNow(const std::string& title, const std::string& appId, bool activated,
               int parent = -1) {
        // Entries are never erased, so an index stays valid for the life of the compositor.
        const int index = static_cast<int>(m_toplevels.size());
        FakeToplevel toplevel;
        toplevel.title = title;
        toplevel.appId = appId;
        toplevel.activated = activated;
        toplevel.parent = parent;
        m_toplevels.push_back(std::move(toplevel));
        // Each manager bound so far gets a handle at once; a manager bound later gets one from
        // BindManager instead.
        for (wl_resource* manager : m_managers) Announce(manager, index);
        return index;
    }
    // On the compositor's thread: a title change as a busy client makes it; Run sends the batch.
    void SetTitleNow(int index, const std::string& title) {
        m_toplevels[index].title = title;
        for (wl_resource* handle : m_toplevels[index].resources) {
            // Each title goes out with its own done, so a batch of n changes sends n title and
            // done pairs; KeepsReadingBetweenTicks uses this to flood the client.
            zwlr_foreign_toplevel_handle_v1_send_title(handle, title.c_str());
            zwlr_foreign_toplevel_handle_v1_send_done(handle);
        }
    }
    bool hasClients() {
        bool any = false;
        // The client list is read on the compositor's thread. An empty list means the server has
        // dropped the client.
        Run([&] { any = !wl_list_empty(wl_display_get_client_list(m_server.display())); });
        return any;
    }
    void Change(int index, const std::function<void(FakeToplevel&)>& change) {
        Run([&] {
            change(m_toplevels[index]);
            // The whole property set is resent after the change, ending with done, on every handle
            // of that window.
            for (wl_resource* handle : m_toplevels[index].resources) SendProperties(handle, index);
        });
    }
    void Close(int index) {
        Run([&] {
            // Marked closed so that managers bound later are not told of it; the handles stay
            // until the client destroys them, which releases() counts.
            m_toplevels[index].closed = true;
            for (wl_resource* handle : m_toplevels[index].resources) {
                zwlr_foreign_toplevel_handle_v1_send_closed(handle);
            }
        });
    }
    void Finish() {
        Run([&] {
            // finished on every manager ends the stream; the client is expected to report
            // connectionLost.
            for (wl_resource* manager : m_managers) {
                zwlr_foreign_toplevel_manager_v1_send_finished(manager);
            }
        });
    }
    void DropClients() {
        // Destroys every client connection, as a compositor that goes away would.
        Run([&] { wl_display_destroy_clients(m_server.display()); });
    }
    // Requests received for toplevel handles (all of them destroy requests from this client).
    int releases() const { return m_releases; }

  private:
    static void BindManager(wl_client* client, void* data, std::uint32_t version,
                            std::uint32_t id) {
        auto* self = static_cast<FakeCompositor*>(data);
        wl_resource* manager = wl_resource_create(
            client, &zwlr_foreign_toplevel_manager_v1_interface, static_cast<int>(version), id);
        static const struct zwlr_foreign_toplevel_manager_v1_interface kManager {
            // A stop request is answered with finished, then the manager is destroyed.
            [](wl_client*, wl_resource* resource) {
                zwlr_foreign_toplevel_manager_v1_send_finished(resource);
                wl_resource_destroy(resource);
            }
        };
        // This runs on a destroy request and when the client disconnects, so m_managers holds only
        // live resources that AddNow and Finish can send to.
        wl_resource_set_implementation(manager, &kManager, self, [](wl_resource* resource) {
            auto* owner = static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
            std::erase(owner->m_managers, resource);
        });
        self->m_managers.push_back(manager);
        for (int i = 0; i < static_cast<int>(self->m_toplevels.size()); ++i) {
            if (!self->m_toplevels[i].closed) self->Announce(manager, i);
        }
    }

    void Announce(wl_resource* manager, int index) {
        // Id 0 makes libwayland give the handle a server-side id. The handle takes the version of
        // the manager that announces it.
        wl_resource* handle = wl_resource_create(wl_resource_get_client(manager),
                                                 &zwlr_foreign_toplevel_handle_v1_interface,
                                                 wl_resource_get_version(manager), 0);
        static const struct zwlr_foreign_toplevel_handle_v1_interface kHandle {
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                [](wl_client*, wl_resource* resource) {
                    ++static_cast<FakeCompositor*>(wl_resource_get_user_data(resource))->m_releases;
                    wl_resource_destroy(resource);
                },
                nullptr, nullptr
        };
        wl_resource_set_implementation(handle, &kHandle, this, [](wl_resource* resource) {
            auto* owner = static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
            // find assumes the handle is present; Announce records it in m_toplevelOf on the same
            // thread before any request from the client can be handled.
            const auto it = owner->m_toplevelOf.find(resource);
            std::erase(owner->m_toplevels[it->second].resources, resource);
            owner->m_toplevelOf.erase(it);
        });
        // The toplevel event goes before the properties, so the client knows the handle before it
        // gets a title for it.
        zwlr_foreign_toplevel_manager_v1_send_toplevel(manager, handle);
        m_toplevels[index].resources.push_back(handle);
        m_toplevelOf.emplace(handle, index);
        SendProperties(handle, index);
    }

    void SendProperties(wl_resource* handle, int index) {
        const FakeToplevel& t = m_toplevels[index];
        zwlr_foreign_toplevel_handle_v1_send_title(handle, t.title.c_str());
        zwlr_foreign_toplevel_handle_v1_send_app_id(handle, t.appId.c_str());
        wl_array states;
        wl_array_init(&states);
        // The state array holds activated only for an active window; an empty array tells the
        // client the window is not activated.
        if (t.activated) {
            *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) =
                ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        }
        zwlr_foreign_toplevel_handle_v1_send_state(handle, &states);
        wl_array_release(&states);
        wl_resource* parent = nullptr;
        if (t.parent >= 0) {
            // Only a handle of the same client can be sent as the parent; with one client
            // connected, exactly one handle matches.
            for (wl_resource* candidate : m_toplevels[t.parent].resources) {
                if (wl_resource_get_client(candidate) == wl_resource_get_client(handle)) {
                    parent = candidate;
                }
            }
        }
        // A null parent is sent when there is no parent or this client has no handle for it.
        zwlr_foreign_toplevel_handle_v1_send_parent(handle, parent);
        zwlr_foreign_toplevel_handle_v1_send_done(handle);
    }

    CFakeWaylandDisplay m_server;
    std::vector<FakeToplevel> m_toplevels;
    std::vector<wl_resource*> m_managers;
    std::unordered_map<wl_resource*, int> m_toplevelOf;
    // Atomic because the destroy handler increments it on the compositor's thread while the test
    // reads it from its own thread.
    std::atomic<int> m_releases = 0;
};

// No process and no desktop entry: every app_id names its program itself.
CAppIdProgramMap NoPrograms(const testing::TempFolder& folder) {
    return CAppIdProgramMap(folder.path(), {}, 0);
}

// The program's reader takes the compositor's events on a thread of its own: a change is seen
// once it has got there. True as soon as done() holds; false after ten seconds.
template <typename Done>
bool Eventually(Done done) {
    // 2000 tries of 5 ms make the ten seconds; the final done() catches a change that arrived
    // during the last sleep.
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(WlrootsWindowSystem, FollowsTheWindowsTheCompositorAnnounces) {
    FakeCompositor compositor;
    const int editor = compositor.Add("Ünïcødé 한글 Editor", "org.example.Editor", true);
    testing::TempFolder empty;
    std::string whyNot;
    WlrootsWindowSystem windows(compositor.socket(), NoPrograms(empty), whyNot);
    ASSERT_FALSE(windows.connectionLost()) << whyNot;

    // The windows that exist are known when the constructor returns.
    const WindowId editorId = windows.ForegroundWindow();
    ASSERT_NE(editorId, 0u);
    EXPECT_EQ(windows.Caption(editorId), u"Ünïcødé 한글 Editor");
    EXPECT_EQ(windows.WindowProcess(editorId), std::nullopt);
    // NoPrograms maps nothing, so the app_id itself becomes the program name.
    EXPECT_EQ(windows.ProgramName(editorId), u"org.example.Editor");
    EXPECT_EQ(windows.Owner(editorId), 0u);

    // A dialog over the editor takes the focus; it names the editor as its parent.
    compositor.Change(editor, [](FakeToplevel& t) { t.activated = false; });
    compositor.Add("Save As", "org.example.Editor", true, editor);
    ASSERT_TRUE(Eventually([&] {
        const WindowId focused = windows.ForegroundWindow();
        return focused != 0 && focused != editorId;
    }));
    const WindowId dialogId = windows.ForegroundWindow();
    EXPECT_EQ(windows.Caption(dialogId), u"Save As");
    // Owner maps the parent handle the compositor sent back to the editor's WindowId.
    EXPECT_EQ(windows.Owner(dialogId), editorId);

    compositor.Change(editor, [](FakeToplevel& t) { t.title = "Renamed"; });
    EXPECT_TRUE(Eventually([&] { return windows.Caption(editorId) == u"Renamed"; }));
    // The renamed editor is resent with activated false, so the focus stays on the dialog.
    EXPECT_EQ(windows.ForegroundWindow(), dialogId);
    EXPECT_FALSE(windows.connectionLost());
}

TEST(WlrootsWindowSystem, HostileTitlesAreCutAndDecoded) {
    FakeCompositor compositor;
    const int w = compositor.Add("x", "app", true);
    testing::TempFolder empty;
    std::string whyNot;
    WlrootsWindowSystem windows(compositor.socket(), NoPrograms(empty), whyNot);
    ASSERT_FALSE(windows.connectionLost()) << whyNot;
    const WindowId id = windows.ForegroundWindow();

    struct Case {
        std::string title;
        std::u16string expected;
    };
    std::string hangul;
    for (int i = 0; i < 1300; ++i) hangul += "\xED\x95\x9C";  // 3,900 bytes, as long as fits
    const std::vector<Case> cases{
        {hangul, std::u16string(kMaxCaptionUnits, u'\uD55C')},
        {"bad \xFF\xC3 bytes", u"bad \uFFFD\uFFFD bytes"},
        {"tab\tbell\a\x1b[0m", u"tab\tbell\a\x1b[0m"},
    };
    for (const Case& c : cases) {
        // c is captured by reference, which stays valid because Run returns only after the lambda
        // has run.
        compositor.Change(w, [&](FakeToplevel& t) { t.title = c.title; });
        EXPECT_TRUE(Eventually([&] { return windows.Caption(id) == c.expected; }))
            << ToUtf8(windows.Caption(id));
    }
    EXPECT_FALSE(windows.connectionLost());
}

TEST(WlrootsWindowSystem, SendsNothingButTheReleaseOfAClosedWindow) {
    FakeCompositor compositor;
    const int a = compositor.Add("A", "a", true);
    compositor.Add("B", "b", false);
    testing::TempFolder empty;
    std::string whyNot;
    WlrootsWindowSystem windows(compositor.socket(), NoPrograms(empty), whyNot);
    ASSERT_FALSE(windows.connectionLost()) << whyNot;

    // The baseline is taken after construction, so only what the program sends in answer to the
    // changes below is counted.
    const std::uint64_t before = windows.bytesSent();
    const WindowId aId = windows.ForegroundWindow();
    for (int i = 0; i < 20; ++i) {
        compositor.Change(a, [&](FakeToplevel& t) { t.title = "A " + std::to_string(i); });
        EXPECT_TRUE(
            Eventually([&] { return windows.Caption(aId) == FromUtf8("A " + std::to_string(i)); }));
        EXPECT_EQ(windows.ForegroundWindow(), aId);
    }
    // Twenty rounds of title changes and focus queries sent no bytes at all.
    EXPECT_EQ(windows.bytesSent(), before);

    // The program answers closed with the destroy request, and that request is the only thing it
    // sends here.
    compositor.Close(a);
    EXPECT_TRUE(Eventually([&] { return windows.ForegroundWindow() == 0; }));
    // A closed window's caption reads as empty.
    EXPECT_EQ(windows.Caption(aId), u"");
    // The compositor gets the release it waits for.
    EXPECT_TRUE(Eventually([&] { return compositor.releases() == 1; }));
    EXPECT_GT(windows.bytesSent(), before);
}

// A compositor drops a client that stops reading once the connection is full. Without a tick
// (a message box holds them), a window whose title changes very often fills it within seconds.
TEST(WlrootsWindowSystem, KeepsReadingBetweenTicks) {
    FakeCompositor compositor;
    const int w = compositor.Add("start", "a", true);
    testing::TempFolder empty;
    std::string whyNot;
    WlrootsWindowSystem windows(compositor.socket(), NoPrograms(empty), whyNot);
    ASSERT_FALSE(windows.connectionLost()) << whyNot;

    // 6,000 title changes of 60 bytes (about 450 kB with the framing, twice what a socket
    // holds) over a little more than a second, as a terminal printing its title would.
    const std::string padding(50, '.');
    // 60 batches of 100 give titles numbered 0 to 5999, with 20 ms between batches.
    for (int batch = 0; batch < 60; ++batch) {
        compositor.Run([&] {
            for (int i = 0; i < 100; ++i) {
                // Called inside one Run, so the whole batch of 100 is sent in one go.
                compositor.SetTitleNow(w, padding + std::to_string(batch * 100 + i));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const WindowId id = windows.ForegroundWindow();
    // padding + "5999" is the last title sent (batch 59, i 99); seeing it means nothing was lost
    // on the way.
    EXPECT_TRUE(Eventually([&] { return windows.Caption(id) == FromUtf8(padding + "5999"); }));
    EXPECT_FALSE(windows.connectionLost());
    // The compositor still holds the connection, so it did not drop the client for falling behind.
    EXPECT_TRUE(compositor.hasClients());
}

TEST(WlrootsWindowSystem, AFloodOfWindowsIsBounded) {
    FakeCompositor compositor;
    testing::TempFolder empty;
    std::string whyNot;
    WlrootsWindowSystem windows(compositor.socket(), NoPrograms(empty), whyNot);
    ASSERT_FALSE(windows.connectionLost()) << whyNot;
    for (int batch = 0; batch < 50; ++batch) {
        compositor.Run([&] {
            // 50 batches of 100 windows make 5,000, and the one added below makes 5,001.
            for (int i = 0; i < 100; ++i) compositor.AddNow("w", "a", false);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // "last" is activated but comes past the bound, so it cannot take the focus.
    compositor.Add("last", "a", true);
    // 5,001 announced, 4,096 followed, the rest released at once.
    EXPECT_TRUE(Eventually([&] { return compositor.releases() == 5001 - 4096; }));
    EXPECT_EQ(windows.windowCount(), 4096u);
    EXPECT_EQ(windows.ForegroundWindow(), 0u);  // "last" came past the bound
    EXPECT_FALSE(windows.connectionLost());
}

// The compositor ends what the program sees through end: the program notices and no window
// has the focus any more.
void ExpectTheEndIsSeen(void (FakeCompositor::*end)()) {
    FakeCompositor compositor;
    compositor.Add("A", "a", true);
    testing::TempFolder empty;
    std::string whyNot;
    WlrootsWindowSystem windows(compositor.socket(), NoPrograms(empty), whyNot);
    // A failing ASSERT here returns only from this helper, not from the calling test.
    ASSERT_NE(windows.ForegroundWindow(), 0u);

    (compositor.*end)();
    EXPECT_TRUE(Eventually([&] { return windows.connectionLost(); }));
    EXPECT_EQ(windows.ForegroundWindow(), 0u);
}

TEST(WlrootsWindowSystem, ACompositorThatGoesAwayIsSeen) {
    ExpectTheEndIsSeen(&FakeCompositor::DropClients);
}

TEST(WlrootsWindowSystem, AFinishedManagerEndsTheRecording) {
    ExpectTheEndIsSeen(&FakeCompositor::Finish);
}

TEST(WlrootsWindowSystem, SaysWhyItCannotOpen) {
    testing::TempFolder empty;
    {
        // No manager global is created, so the bind fails while the connection itself works.
        FakeCompositor withoutProtocol(false);
        std::string whyNot;
        WlrootsWindowSystem windows(withoutProtocol.socket(), NoPrograms(empty), whyNot);
        EXPECT_TRUE(windows.connectionLost());
        EXPECT_EQ(whyNot, "the compositor does not offer zwlr_foreign_toplevel_manager_v1");
    }
    {
        std::string whyNot;
        // No socket exists at this path, so the connection fails before any protocol exchange.
        WlrootsWindowSystem windows(empty.path() + "/no-such-socket", NoPrograms(empty), whyNot);
        EXPECT_TRUE(windows.connectionLost());
        EXPECT_EQ(whyNot,
                  "cannot connect to the Wayland display \"" + empty.path() + "/no-such-socket\"");
        // A failed connection reports no focused window.
        EXPECT_EQ(windows.ForegroundWindow(), 0u);
    }
}

TEST(WlrootsWindowSystem, ASilentCompositorIsGivenUpOn) {
    // A socket that accepts the connection and never answers.
    testing::TempFolder folder;
    const std::string path = folder.path() + "/silent";
    // The socket listens but never accepts: the connection completes through the backlog and
    // nothing is ever written back.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size − 1 bytes keeps the final zero that address{} put there.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    const auto start = std::chrono::steady_clock::now();
    std::string whyNot;
    WlrootsWindowSystem windows(path, NoPrograms(folder), whyNot);
    EXPECT_TRUE(windows.connectionLost());
    EXPECT_EQ(whyNot, "the Wayland compositor did not answer");
    // The constructor has to give up on its own, well before ten seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ::close(listener);
}

}  // namespace
}  // namespace vesmar
