// The Wayland idle source against a small compositor of the test's own (libwayland-server on a
// thread) that offers a seat and ext_idle_notifier_v1, org_kde_kwin_idle, both or neither: the
// protocol chosen, the timeout asked for, the readings as the events arrive, and a compositor
// that withdraws the notifier or goes away.
#include "platform/wayland/WaylandIdlePresence.h"

#include <wayland-server.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ext-idle-notify-v1-server-protocol.h"
#include "kde-idle-server-protocol.h"
#include "tests/platform/FakeWaylandDisplay.h"
#include "tests/support/TempFolder.h"
#ifdef VESMAR_TEST_DESKTOP_PRESENCE
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopPresence.h"
#endif

namespace vesmar {
namespace {

class FakeCompositor {
  public:
    FakeCompositor(bool offerExt, bool offerKde) {
        wl_global_create(m_server.display(), &wl_seat_interface, 1, this, BindSeat);
        if (offerExt) {
            m_extGlobal = wl_global_create(m_server.display(), &ext_idle_notifier_v1_interface, 1,
                                           this, BindExt);
        }
        if (offerKde) {
            m_kdeGlobal = wl_global_create(m_server.display(), &org_kde_kwin_idle_interface, 1,
                                           this, BindKde);
        }
        m_server.Start();
    }
    ~FakeCompositor() { m_server.Stop(); }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    std::string socket() const { return m_server.socket(); }

    // Runs fn on the compositor's thread, sends what it queued, and returns once that is done.
    void Run(const std::function<void()>& fn) { m_server.Run(fn); }

    // The index-th notification asked for (the first is the source's own, later ones its
    // probes) goes idle, or comes back.
    void SendIdled(std::size_t index) {
        Run([&] {
            wl_resource* n = m_notifications.at(index);
            if (wl_resource_instance_of(n, &ext_idle_notification_v1_interface, nullptr)) {
                ext_idle_notification_v1_send_idled(n);
            } else {
                org_kde_kwin_idle_timeout_send_idle(n);
            }
        });
    }
    void SendResumed(std::size_t index) {
        Run([&] {
            wl_resource* n = m_notifications.at(index);
            if (wl_resource_instance_of(n, &ext_idle_notification_v1_interface, nullptr)) {
                ext_idle_notification_v1_send_resumed(n);
            } else {
                org_kde_kwin_idle_timeout_send_resumed(n);
            }
        });
    }
    void WithdrawNotifiers() {
        Run([&] {
            if (m_extGlobal != nullptr) wl_global_remove(m_extGlobal);
            if (m_kdeGlobal != nullptr) wl_global_remove(m_kdeGlobal);
        });
    }
    void DropClients() {
        Run([&] { wl_display_destroy_clients(m_server.display()); });
    }

    // Each notification asked for, in order.
    struct Request {
        std::string interface;
        std::uint32_t timeout;
        bool held;  // not destroyed yet
    };
    std::vector<Request> requests() {
        std::vector<Request> copy;
        Run([&] {
            for (std::size_t i = 0; i < m_requests.size(); ++i) {
                copy.push_back(
                    {m_requests[i].first, m_requests[i].second, m_notifications[i] != nullptr});
            }
        });
        return copy;
    }

  private:
    static void BindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
        wl_resource* seat =
            wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(seat, nullptr, nullptr, nullptr);
    }

    void Track(wl_resource* notification, const char* interface, std::uint32_t timeout) {
        m_notifications.push_back(notification);
        m_requests.emplace_back(interface, timeout);
    }
    static void Untrack(wl_resource* notification) {
        auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(notification));
        std::replace(self->m_notifications.begin(), self->m_notifications.end(), notification,
                     static_cast<wl_resource*>(nullptr));
    }

    static void BindExt(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource* notifier = wl_resource_create(client, &ext_idle_notifier_v1_interface,
                                                   static_cast<int>(version), id);
        static const struct ext_idle_notifier_v1_interface kNotifier {
            [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
                [](wl_client* c, wl_resource* resource, std::uint32_t newId, std::uint32_t timeout,
                   wl_resource*) {
                    auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
                    wl_resource* n =
                        wl_resource_create(c, &ext_idle_notification_v1_interface, 1, newId);
                    static const struct ext_idle_notification_v1_interface kNotification {
                        [](wl_client*, wl_resource* r) { wl_resource_destroy(r); }
                    };
                    wl_resource_set_implementation(n, &kNotification, self, Untrack);
                    self->Track(n, "ext_idle_notifier_v1", timeout);
                }
        };
        wl_resource_set_implementation(notifier, &kNotifier, data, nullptr);
    }

    static void BindKde(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource* idle =
            wl_resource_create(client, &org_kde_kwin_idle_interface, static_cast<int>(version), id);
        static const struct org_kde_kwin_idle_interface kIdle {
            [](wl_client* c, wl_resource* resource, std::uint32_t newId, wl_resource*,
               std::uint32_t timeout) {
                auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
                wl_resource* n =
                    wl_resource_create(c, &org_kde_kwin_idle_timeout_interface, 1, newId);
                static const struct org_kde_kwin_idle_timeout_interface kTimeout {
                    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
                        [](wl_client*, wl_resource*) {}
                };
                wl_resource_set_implementation(n, &kTimeout, self, Untrack);
                self->Track(n, "org_kde_kwin_idle", timeout);
            }
        };
        wl_resource_set_implementation(idle, &kIdle, data, nullptr);
    }

    CFakeWaylandDisplay m_server;
    wl_global* m_extGlobal = nullptr;
    wl_global* m_kdeGlobal = nullptr;
    std::vector<wl_resource*> m_notifications;  // null once destroyed
    std::vector<std::pair<std::string, std::uint32_t>> m_requests;
};

// The events reach the source's socket a moment after the compositor sent them; a reading takes
// in only what has arrived. The reading once done() holds it; the last one after ten seconds.
template <typename Done>
PresenceReading ReadUntil(CWaylandIdlePresence& presence, Done done) {
    PresenceReading reading = presence.Read();
    for (int i = 0; i < 2000 && !done(reading); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reading = presence.Read();
    }
    return reading;
}

// True as soon as done() holds; false after ten seconds.
template <typename Done>
bool Eventually(Done done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(WaylandIdlePresence, FollowsTheNotificationOfTheProtocolOffered) {
    struct Case {
        bool ext, kde;
        const char* expected;
    };
    for (const Case& c :
         {Case{true, false, "ext_idle_notifier_v1"}, Case{false, true, "org_kde_kwin_idle"},
          Case{true, true, "ext_idle_notifier_v1"}}) {
        SCOPED_TRACE(c.expected);
        FakeCompositor compositor(c.ext, c.kde);
        std::string whyNot;
        CWaylandIdlePresence presence(compositor.socket(), whyNot, 1500);
        ASSERT_TRUE(presence.available()) << whyNot;
        EXPECT_EQ(presence.protocol(), c.expected);
        auto requests = compositor.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].interface, c.expected);
        EXPECT_EQ(requests[0].timeout, 1500u);

        // Not idle yet: input within the timeout.
        PresenceReading reading = presence.Read();
        EXPECT_EQ(reading.msSinceInput, 0);
        EXPECT_FALSE(reading.locked);
        EXPECT_FALSE(reading.idleInhibited);

        // Idled: the last input one timeout before the event was taken in, and the idle time
        // grows from there. A probe of the same timeout is asked for.
        compositor.SendIdled(0);
        reading = ReadUntil(presence, [](const PresenceReading& r) { return r.msSinceInput > 0; });
        ASSERT_TRUE(reading.msSinceInput.has_value());
        EXPECT_GE(*reading.msSinceInput, 1500);
        EXPECT_LT(*reading.msSinceInput, 2500);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_GE(presence.Read().msSinceInput.value_or(0), *reading.msSinceInput + 300);
        requests = compositor.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].interface, c.expected);
        EXPECT_EQ(requests[1].timeout, 1500u);

        // Resumed: input now, and the probe is let go.
        compositor.SendResumed(0);
        reading = ReadUntil(presence, [](const PresenceReading& r) { return r.msSinceInput == 0; });
        EXPECT_EQ(reading.msSinceInput, 0);
        requests = compositor.requests();
        EXPECT_TRUE(requests[0].held);
        EXPECT_TRUE(Eventually([&] { return !compositor.requests()[1].held; }));
        EXPECT_TRUE(presence.available());
    }
}

// While idle, a probe that stays quiet twice the timeout and more means an inhibitor is held;
// once it goes idle, a fresh probe is asked for and the inhibitor is no longer taken for held.
TEST(WaylandIdlePresence, TellsAnInhibitorByTheProbe) {
    constexpr std::uint32_t kTimeout = 200;
    FakeCompositor compositor(false, true);
    std::string whyNot;
    CWaylandIdlePresence presence(compositor.socket(), whyNot, kTimeout);
    ASSERT_TRUE(presence.available()) << whyNot;
    compositor.SendIdled(0);
    PresenceReading reading =
        ReadUntil(presence, [](const PresenceReading& r) { return r.idleInhibited; });
    EXPECT_TRUE(reading.idleInhibited);
    ASSERT_EQ(compositor.requests().size(), 2u);

    compositor.SendIdled(1);
    reading = ReadUntil(presence, [](const PresenceReading& r) { return !r.idleInhibited; });
    EXPECT_FALSE(reading.idleInhibited);
    // Counted from a timeout before the probe went idle, not from the first idled.
    EXPECT_LT(reading.msSinceInput.value_or(0), 1000);
    const auto requests = compositor.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(Eventually([&] { return !compositor.requests()[1].held; }));
    EXPECT_TRUE(requests[2].held);
}

TEST(WaylandIdlePresence, SaysWhyWhenNoIdleProtocolIsOffered) {
    FakeCompositor compositor(false, false);
    std::string whyNot;
    CWaylandIdlePresence presence(compositor.socket(), whyNot);
    EXPECT_FALSE(presence.available());
    EXPECT_EQ(presence.protocol(), "");
    EXPECT_NE(whyNot.find("ext_idle_notifier_v1"), std::string::npos) << whyNot;
    EXPECT_EQ(presence.Read().msSinceInput, std::nullopt);
    EXPECT_EQ(compositor.requests().size(), 0u);
}

TEST(WaylandIdlePresence, SaysWhyWhenNothingListens) {
    testing::TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::string whyNot;
    CWaylandIdlePresence presence("wayland-nobody", whyNot);
    EXPECT_FALSE(presence.available());
    EXPECT_FALSE(whyNot.empty());
    EXPECT_EQ(presence.Read().msSinceInput, std::nullopt);
}

// Once the notifications stop, the idle time is unknown for good: an idle time that no longer
// grows would call an absent user present, and one that did would guess.
TEST(WaylandIdlePresence, KnowsNothingOnceTheCompositorStopsTelling) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "the compositor goes away" : "the notifier is withdrawn");
        FakeCompositor compositor(true, false);
        std::string whyNot;
        CWaylandIdlePresence presence(compositor.socket(), whyNot);
        ASSERT_TRUE(presence.available()) << whyNot;
        compositor.SendIdled(0);
        ASSERT_GT(ReadUntil(presence, [](const PresenceReading& r) { return r.msSinceInput > 0; })
                      .msSinceInput.value_or(0),
                  0);
        if (drop) {
            compositor.DropClients();
        } else {
            compositor.WithdrawNotifiers();
        }
        const PresenceReading reading =
            ReadUntil(presence, [](const PresenceReading& r) { return !r.msSinceInput; });
        EXPECT_EQ(reading.msSinceInput, std::nullopt);
        EXPECT_FALSE(presence.available());
    }
}

#ifdef VESMAR_TEST_DESKTOP_PRESENCE
// The entry of the program's table named name.
const BackendEntry& TableEntry(std::string_view name) {
    for (const BackendEntry& entry : DesktopBackends()) {
        if (entry.name == name) return entry;
    }
    ADD_FAILURE() << "no backend " << name;
    static const BackendEntry none{BackendKind::kWayland, "none", {}, {}};
    return none;
}

// The program's choice: the Wayland backends whose own interface tells no idle time take the
// idle notifications of the compositor named by $WAYLAND_DISPLAY, and say through which
// protocol; a desktop whose entry names no source gets nothing from it.
TEST(WaylandIdlePresence, IsTheIdleSourceOfTheWaylandBackends) {
    FakeCompositor compositor(false, true);
    ::setenv("WAYLAND_DISPLAY", compositor.socket().c_str(), 1);
    for (const char* name : {"sway", "wlroots", "hyprland", "niri", "kwin"}) {
        Result<DesktopIdle> opened = OpenPresence(TableEntry(name));
        ASSERT_TRUE(opened) << name << ": " << opened.error().message;
        EXPECT_EQ(opened.value().source, "the compositor's org_kde_kwin_idle") << name;
        EXPECT_EQ(opened.value().presence->Read().msSinceInput, 0) << name;
    }
    const Result<DesktopIdle> unknown =
        OpenPresence(BackendEntry{BackendKind::kWayland, "other", {}, {}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "Vesmar reads no idle time from other yet");

    // A compositor without either protocol: none, and why, for --diagnose.
    FakeCompositor bare(false, false);
    ::setenv("WAYLAND_DISPLAY", bare.socket().c_str(), 1);
    const Result<DesktopIdle> bareSway = OpenPresence(TableEntry("sway"));
    ASSERT_FALSE(bareSway);
    EXPECT_NE(bareSway.error().message.find("org_kde_kwin_idle"), std::string::npos)
        << bareSway.error().message;
    ::unsetenv("WAYLAND_DISPLAY");
}
#endif

}  // namespace
}  // namespace vesmar
