// Idle time on a Wayland compositor, from its idle notifications over a connection of this
// source's own: ext_idle_notifier_v1 where offered (wlroots 0.16 and later, Hyprland, niri,
// KDE's kwin_wayland), else KDE's older org_kde_kwin_idle (sway 1.7). Both notifications count
// an idle inhibitor held by a window (a video playing) as activity, so watching is not taken for
// being away; while idle, a probe notification tells an inhibitor taken since (CIdleEstimate).
// A reading takes in what has arrived without waiting and sends the probe's requests without
// waiting; nothing about the lock or suspends, which logind tells.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Presence.h"
#include "platform/wayland/IdleEstimate.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace vesmar {

// The notifications' timeout. Short, so that an "idled" dates the last input closely and a
// tick with input in it is told from one without; long enough that typing, with its short
// pauses, sends nothing. A pause longer than this costs two small events.
inline constexpr std::uint32_t kIdleNotificationTimeoutMs = 1000;

class CWaylandIdlePresence : public IPresence {
  public:
    // Connects to displayName (a name in $XDG_RUNTIME_DIR or an absolute path; empty means
    // $WAYLAND_DISPLAY) and asks for notifications after timeoutMs on the first seat. When that
    // fails, whyNot says why and every reading says the idle time is unknown.
    CWaylandIdlePresence(const std::string& displayName, std::string& whyNot,
                         std::uint32_t timeoutMs = kIdleNotificationTimeoutMs);
    ~CWaylandIdlePresence() override;
    CWaylandIdlePresence(const CWaylandIdlePresence&) = delete;
    CWaylandIdlePresence& operator=(const CWaylandIdlePresence&) = delete;

    // The protocol the notifications come through: "ext_idle_notifier_v1" or
    // "org_kde_kwin_idle"; empty when none is bound.
    const std::string& protocol() const { return m_protocol; }
    // False once the compositor could not be reached, went away, or withdrew the notifier or
    // the seat; the readings then say the idle time is unknown.
    bool available() const { return !m_lost; }

    PresenceReading Read() override;

    // Probes asked for since the start, for measurements.
    std::uint64_t probesAsked() const { return m_probesAsked; }

  private:
    struct Listeners;
    friend struct Listeners;
    using Clock = std::chrono::steady_clock;

    // Sends what is queued and waits for the compositor's answer, at most timeoutMs; only while
    // connecting.
    bool RoundTrip(int timeoutMs);
    // Takes in and handles what has arrived, without waiting.
    void TakeInEvents();
    std::int64_t NowMs() const;

    // A notification through whichever protocol is bound.
    struct Notification {
        ext_idle_notification_v1* ext = nullptr;
        org_kde_kwin_idle_timeout* kde = nullptr;
    };
    // Asks for one after the timeout; the probe's events go to the probe's handlers.
    Notification Ask(bool probe);
    static void Drop(Notification& notification);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::uint32_t m_extName = 0;
    std::uint32_t m_kdeName = 0;
    std::uint32_t m_seatName = 0;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_extNotifier = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    std::uint32_t m_timeoutMs;
    Notification m_notification;
    Notification m_probe;
    std::string m_protocol;
    bool m_lost = false;
    std::uint64_t m_probesAsked = 0;

    Clock::time_point m_start = Clock::now();  // NowMs counts from here
    std::int64_t m_nowMs = 0;                  // when the events being handled were taken in
    CIdleEstimate m_estimate;
};

}  // namespace vesmar
