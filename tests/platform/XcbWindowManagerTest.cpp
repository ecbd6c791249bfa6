// The X11 window system under a real window manager (openbox): it reparents the clients into
// frames, keeps _NET_ACTIVE_WINDOW and activates windows on request, as on a desktop.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/platform/XTestFixture.h"

namespace vesmar {
namespace {

using Entries = CUsageTable::Entries;

class XcbWindowManagerTest : public XTestFixture {
  protected:
    void TearDown() override { EndProcess(manager); }

    // Starts openbox over windows that already exist and waits until it manages them all (they
    // carry WM_STATE); from then on it also takes in new windows.
    void StartManager(std::initializer_list<xcb_window_t> existing) {
        client->Sync();
        manager = StartProcess("openbox", {"--sm-disable"}, server.display());
        ASSERT_GT(manager, 0);
        const xcb_atom_t wmState = client->Atom("WM_STATE");
        ASSERT_TRUE(WaitFor([&] {
            return std::all_of(existing.begin(), existing.end(),
                               [&](xcb_window_t w) { return HasProperty(w, wmState); });
        })) << "openbox did not manage the windows";
    }

    bool HasProperty(xcb_window_t window, xcb_atom_t property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            client->get(),
            xcb_get_property(client->get(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr);
        const bool present = reply && reply->type != XCB_ATOM_NONE;
        std::free(reply);
        return present;
    }

    static bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 400; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // Asks the window manager to activate window, as a pager or a task bar does.
    void Activate(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = client->Atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // source: a pager, which the manager always obeys
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(client->get(), 0, client->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        client->Sync();
    }

    // Activates window and samples once the manager reports it active.
    void ActivateAndSample(xcb_window_t window) {
        Activate(window);
        ASSERT_TRUE(WaitFor([&] { return windows->ForegroundWindow() == window; }))
            << "the window manager did not activate " << window;
        Sample();
    }

    pid_t manager = 0;
};

TEST_F(XcbWindowManagerTest, SampleFollowsTheActiveWindow) {
    const xcb_window_t alpha = Window("Alpha");
    const xcb_window_t beta = Window("Beta");
    ASSERT_NO_FATAL_FAILURE(StartManager({alpha, beta}));

    ASSERT_NO_FATAL_FAILURE(ActivateAndSample(alpha));
    ASSERT_NO_FATAL_FAILURE(ActivateAndSample(beta));
    ASSERT_NO_FATAL_FAILURE(ActivateAndSample(alpha));
    EXPECT_EQ(captions.entries(), (Entries{{u"Alpha", 6}, {u"Beta", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{OwnName(), 9}}));
}

TEST_F(XcbWindowManagerTest, ActiveDialogCountsUnderItsMainWindow) {
    const xcb_window_t main = Window("Main");
    ASSERT_NO_FATAL_FAILURE(StartManager({main}));
    ASSERT_NO_FATAL_FAILURE(ActivateAndSample(main));

    const xcb_window_t dialog = client->CreateWindow(0, 10, 10, false);
    client->SetText(dialog, "WM_NAME", "STRING", "Dialog");
    client->SetWord(dialog, "WM_TRANSIENT_FOR", "WINDOW", main);
    client->Map(dialog);
    ASSERT_NO_FATAL_FAILURE(ActivateAndSample(dialog));
    EXPECT_EQ(captions.entries(), (Entries{{u"Main", 6}}));
}

}  // namespace
}  // namespace vesmar
