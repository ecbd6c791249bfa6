#include "platform/wayland/WaylandIdlePresence.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace vesmar {
namespace {

// Connecting waits this long at most for each answer; a compositor that hangs then is not used.
constexpr int kSetupTimeoutMs = 3000;

}  // namespace

struct CWaylandIdlePresence::Listeners {
    static void Global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t) {
        auto* self = static_cast<CWaylandIdlePresence*>(data);
        if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 &&
            self->m_extName == 0) {
            self->m_extName = name;
        } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 &&
                   self->m_kdeName == 0) {
            self->m_kdeName = name;
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->m_seatName == 0) {
            self->m_seatName = name;
        }
    }

    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<CWaylandIdlePresence*>(data);
        // The notifications stop with the seat or the notifier in use.
        const bool inUse = (self->m_seat != nullptr && name == self->m_seatName) ||
                           (self->m_extNotifier != nullptr && name == self->m_extName) ||
                           (self->m_kdeIdle != nullptr && name == self->m_kdeName);
        if (inUse) self->m_lost = true;
    }

    static CIdleEstimate& Estimate(void* data) {
        return static_cast<CWaylandIdlePresence*>(data)->m_estimate;
    }
    static std::int64_t Now(void* data) {
        return static_cast<CWaylandIdlePresence*>(data)->m_nowMs;
    }

    static void ExtIdled(void* data, ext_idle_notification_v1*) { Estimate(data).Idled(Now(data)); }
    static void ExtResumed(void* data, ext_idle_notification_v1*) { Estimate(data).Resumed(); }
    static void KdeIdle(void* data, org_kde_kwin_idle_timeout*) { Estimate(data).Idled(Now(data)); }
    static void KdeResumed(void* data, org_kde_kwin_idle_timeout*) { Estimate(data).Resumed(); }
    // The probe only tells when it goes idle; its "resumed" repeats the notification's.
    static void ExtProbeIdled(void* data, ext_idle_notification_v1*) {
        Estimate(data).ProbeIdled(Now(data));
    }
    static void KdeProbeIdle(void* data, org_kde_kwin_idle_timeout*) {
        Estimate(data).ProbeIdled(Now(data));
    }
    static void ExtProbeResumed(void*, ext_idle_notification_v1*) {}
    static void KdeProbeResumed(void*, org_kde_kwin_idle_timeout*) {}

    static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
    static constexpr ext_idle_notification_v1_listener kExt{ExtIdled, ExtResumed};
    static constexpr org_kde_kwin_idle_timeout_listener kKde{KdeIdle, KdeResumed};
    static constexpr ext_idle_notification_v1_listener kExtProbe{ExtProbeIdled, ExtProbeResumed};
    static constexpr org_kde_kwin_idle_timeout_listener kKdeProbe{KdeProbeIdle, KdeProbeResumed};
};

CWaylandIdlePresence::CWaylandIdlePresence(const std::string& displayName, std::string& whyNot,
                                           std::uint32_t timeoutMs)
    : m_timeoutMs(timeoutMs), m_estimate(timeoutMs) {
    m_display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (m_display == nullptr) {
        whyNot = "cannot connect to the Wayland display";
        m_lost = true;
        return;
    }
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &Listeners::kRegistry, this);
    if (!RoundTrip(kSetupTimeoutMs)) {
        whyNot = "the Wayland compositor did not answer";
        m_lost = true;
        return;
    }
    if (m_seatName == 0) {
        whyNot = "the Wayland compositor offers no seat";
        m_lost = true;
        return;
    }
    if (m_extName == 0 && m_kdeName == 0) {
        whyNot = "the Wayland compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle";
        m_lost = true;
        return;
    }
    m_seat = static_cast<wl_seat*>(wl_registry_bind(m_registry, m_seatName, &wl_seat_interface, 1));
    if (m_extName != 0) {
        m_extNotifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(m_registry, m_extName, &ext_idle_notifier_v1_interface, 1));
        m_protocol = ext_idle_notifier_v1_interface.name;
    } else {
        m_kdeIdle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(m_registry, m_kdeName, &org_kde_kwin_idle_interface, 1));
        m_protocol = org_kde_kwin_idle_interface.name;
    }
    m_notification = Ask(false);
    if (!RoundTrip(kSetupTimeoutMs)) {
        whyNot = "the Wayland compositor refused the idle notification";
        m_lost = true;
    }
}

CWaylandIdlePresence::~CWaylandIdlePresence() {
    if (m_display == nullptr) return;
    Drop(m_probe);
    Drop(m_notification);
    if (m_extNotifier != nullptr) ext_idle_notifier_v1_destroy(m_extNotifier);
    // org_kde_kwin_idle and version 1 of wl_seat have no destructor request: only the proxy goes.
    if (m_kdeIdle != nullptr) org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat != nullptr) wl_seat_destroy(m_seat);
    wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

CWaylandIdlePresence::Notification CWaylandIdlePresence::Ask(bool probe) {
    Notification notification;
    if (m_extNotifier != nullptr) {
        notification.ext =
            ext_idle_notifier_v1_get_idle_notification(m_extNotifier, m_timeoutMs, m_seat);
        ext_idle_notification_v1_add_listener(
            notification.ext, probe ? &Listeners::kExtProbe : &Listeners::kExt, this);
    } else if (m_kdeIdle != nullptr) {
        notification.kde = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, m_timeoutMs);
        org_kde_kwin_idle_timeout_add_listener(
            notification.kde, probe ? &Listeners::kKdeProbe : &Listeners::kKde, this);
    }
    return notification;
}

void CWaylandIdlePresence::Drop(Notification& notification) {
    if (notification.ext != nullptr) ext_idle_notification_v1_destroy(notification.ext);
    if (notification.kde != nullptr) org_kde_kwin_idle_timeout_release(notification.kde);
    notification = {};
}

std::int64_t CWaylandIdlePresence::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}

bool CWaylandIdlePresence::RoundTrip(int timeoutMs) {
    bool answered = false;
    static constexpr wl_callback_listener kSync{
        [](void* data, wl_callback* callback, std::uint32_t) {
            *static_cast<bool*>(data) = true;
            wl_callback_destroy(callback);
        }};
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &kSync, &answered);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answered && !m_lost) {
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        TakeInEvents();
    }
    // Nobody will answer it now; keep the callback from reaching a flag that is gone.
    if (!answered) wl_callback_destroy(callback);
    return answered && !m_lost && wl_display_get_error(m_display) == 0;
}

void CWaylandIdlePresence::TakeInEvents() {
    m_nowMs = NowMs();
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            m_lost = true;
            return;
        }
    }
    pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0) {
        // On a hang-up too: the read then fails and says the connection is gone.
        if (wl_display_read_events(m_display) < 0) {
            m_lost = true;
            return;
        }
    } else {
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0) m_lost = true;
}

PresenceReading CWaylandIdlePresence::Read() {
    PresenceReading reading;
    if (m_lost) return reading;
    TakeInEvents();
    if (m_lost) return reading;
    switch (m_estimate.NextProbeStep(m_nowMs)) {
        case CIdleEstimate::ProbeStep::kKeep:
            break;
        case CIdleEstimate::ProbeStep::kRenew:
            Drop(m_probe);
            m_probe = Ask(true);
            ++m_probesAsked;
            break;
        case CIdleEstimate::ProbeStep::kDrop:
            Drop(m_probe);
            break;
    }
    // Sent now, or with the next reading when the socket is full; never waited for.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        m_lost = true;
        return reading;
    }
    reading.msSinceInput = m_estimate.MsSinceInput(m_nowMs);
    reading.idleInhibited = m_estimate.CheckInhibited(m_nowMs);
    return reading;
}

}  // namespace vesmar
