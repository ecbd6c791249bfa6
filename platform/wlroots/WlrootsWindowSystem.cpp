#include "platform/wlroots/WlrootsWindowSystem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace vesmar {
namespace {

constexpr std::uint32_t kWantedVersion = 3;
// Connecting waits this long at most for each answer; a compositor that hangs then is not used.
constexpr int kSetupTimeoutMs = 3000;
// More windows than a desktop really holds; past this a compositor's announcements are dropped,
// so a broken one cannot make the table grow without end.
constexpr std::size_t kMaxWindows = 4096;

}  // namespace

struct WlrootsWindowSystem::Listeners {
    static void Global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<WlrootsWindowSystem*>(data);
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
            self->m_managerName == 0) {
            self->m_managerName = name;
            self->m_managerVersion = version;
        }
    }

    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<WlrootsWindowSystem*>(data);
        if (self->m_manager != nullptr && name == self->m_managerName) self->m_lost = true;
    }

    static void Toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WlrootsWindowSystem*>(data);
        if (self->m_handles.size() >= kMaxWindows) {
            // Released at once; the events already sent for it go nowhere.
            zwlr_foreign_toplevel_handle_v1_destroy(handle);
            return;
        }
        const WindowId id = self->m_toplevels.Add();
        auto record = std::make_unique<Handle>(Handle{self, id, handle});
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandle, record.get());
        self->m_handles.emplace(id, std::move(record));
    }

    static void Finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        // The compositor will tell nothing more: from here on the program cannot see the windows.
        auto* self = static_cast<WlrootsWindowSystem*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        self->m_manager = nullptr;
        self->m_lost = true;
    }

    static Handle& Record(void* data) { return *static_cast<Handle*>(data); }

    static void Title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        Handle& h = Record(data);
        // The wire string ends at its first zero; strnlen stops early on a huge one.
        h.owner->m_toplevels.SetTitle(h.id, std::string_view(title, ::strnlen(title, 1 << 20)));
    }

    static void AppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        Handle& h = Record(data);
        h.owner->m_toplevels.SetAppId(h.id,
                                      std::string_view(appId, ::strnlen(appId, kMaxAppIdBytes)));
    }

    static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

    static void State(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state) {
        Handle& h = Record(data);
        // A trailing part of less than four bytes is no state value.
        const std::size_t count = state->size / sizeof(std::uint32_t);
        std::vector<std::uint32_t> values(count);
        if (count > 0) std::memcpy(values.data(), state->data, count * sizeof(std::uint32_t));
        h.owner->m_toplevels.SetState(h.id, values);
    }

    static void Done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Handle& h = Record(data);
        h.owner->m_toplevels.Done(h.id);
    }

    static void Closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Handle& h = Record(data);
        h.owner->Release(h.id);
    }

    static void Parent(void* data, zwlr_foreign_toplevel_handle_v1*,
                       zwlr_foreign_toplevel_handle_v1* parent) {
        Handle& h = Record(data);
        h.owner->m_toplevels.SetParent(h.id, h.owner->IdOf(parent));
    }

    static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager{Toplevel, Finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandle{
        Title, AppId, OutputEnter, OutputLeave, State, Done, Closed, Parent};
};

WlrootsWindowSystem::WlrootsWindowSystem(const std::string& displayName, CAppIdProgramMap programs,
                                         std::string& whyNot)
    : m_programs(std::move(programs)) {
    m_display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (m_display == nullptr) {
        whyNot = "cannot connect to the Wayland display \"" + displayName + "\"";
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
    if (m_managerName == 0) {
        whyNot = "the compositor does not offer zwlr_foreign_toplevel_manager_v1";
        m_lost = true;
        return;
    }
    const std::uint32_t version = std::min(m_managerVersion, kWantedVersion);
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        m_registry, m_managerName, &zwlr_foreign_toplevel_manager_v1_interface, version));
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &Listeners::kManager, this);
    // The compositor announces every existing window with its properties right after the bind.
    if (!RoundTrip(kSetupTimeoutMs)) {
        whyNot = "the Wayland compositor did not list its windows";
        m_lost = true;
        return;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        whyNot = "cannot create an eventfd for the Wayland reader";
        m_lost = true;
        return;
    }
    m_reader = std::thread([this] { Read(); });
}

WlrootsWindowSystem::~WlrootsWindowSystem() {
    if (m_reader.joinable()) {
        const std::uint64_t one = 1;
        if (::write(m_wake, &one, sizeof one) < 0) {
            // An eventfd only refuses at its maximum count, which a wake never nears.
        }
        m_reader.join();
    }
    if (m_wake >= 0) ::close(m_wake);
    if (m_display == nullptr) return;
    for (const auto& [id, handle] : m_handles)
        zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
    if (m_manager != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(m_manager);
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    }
    if (m_registry != nullptr) wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

WindowId WlrootsWindowSystem::IdOf(zwlr_foreign_toplevel_handle_v1* handle) const {
    if (handle == nullptr) return 0;
    const auto* record =
        static_cast<const Handle*>(wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(handle)));
    return record != nullptr ? record->id : 0;
}

void WlrootsWindowSystem::Release(WindowId window) {
    m_toplevels.Remove(window);
    auto it = m_handles.find(window);
    if (it == m_handles.end()) return;
    // Queued here, written by the next flush: the handle is inert and the compositor waits for
    // its release to free it.
    zwlr_foreign_toplevel_handle_v1_destroy(it->second->proxy);
    m_handles.erase(it);
}

void WlrootsWindowSystem::Flush() {
    const int sent = wl_display_flush(m_display);
    if (sent > 0) {
        m_bytesSent += static_cast<std::uint64_t>(sent);
    } else if (sent < 0 && errno != EAGAIN) {
        m_lost = true;
    }
}

bool WlrootsWindowSystem::RoundTrip(int timeoutMs) {
    bool answered = false;
    static constexpr wl_callback_listener kSync{
        [](void* data, wl_callback* callback, std::uint32_t) {
            *static_cast<bool*>(data) = true;
            wl_callback_destroy(callback);
        }};
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &kSync, &answered);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answered && !m_lost) {
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0) m_lost = true;
            if (m_lost) break;
        }
        if (m_lost) break;
        Flush();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
        if (answered || left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) {
            wl_display_cancel_read(m_display);
            if (answered) break;
            if (left <= 0) break;
            continue;
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0) {
            m_lost = true;
        }
    }
    if (!answered) {
        // Nobody will answer it now; keep the callback from reaching a flag that is gone.
        wl_callback_destroy(callback);
    }
    return answered && !m_lost;
}

void WlrootsWindowSystem::Read() {
    const int fd = wl_display_get_fd(m_display);
    while (!m_lost) {
        {
            std::lock_guard lock(m_mutex);
            while (wl_display_prepare_read(m_display) != 0) {
                if (wl_display_dispatch_pending(m_display) < 0) {
                    m_lost = true;
                    return;
                }
            }
            // Releases of closed windows, queued by the handlers.
            Flush();
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(m_display);
            if (errno == EINTR) continue;
            m_lost = true;
            return;
        }
        if (fds[1].revents != 0) {
            wl_display_cancel_read(m_display);
            return;
        }
        // On a hang-up too: the read then fails and says the connection is gone.
        if (wl_display_read_events(m_display) < 0) {
            m_lost = true;
            return;
        }
        std::lock_guard lock(m_mutex);
        if (wl_display_dispatch_pending(m_display) < 0) m_lost = true;
    }
}

std::size_t WlrootsWindowSystem::windowCount() const {
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}

WindowId WlrootsWindowSystem::ForegroundWindow() {
    if (m_lost) return 0;
    std::lock_guard lock(m_mutex);
    return m_toplevels.Focused();
}

WindowId WlrootsWindowSystem::Owner(WindowId window) {
    std::lock_guard lock(m_mutex);
    return m_toplevels.Parent(window);
}

std::u16string WlrootsWindowSystem::Caption(WindowId window) {
    std::lock_guard lock(m_mutex);
    const Toplevel* t = m_toplevels.Find(window);
    return t != nullptr ? t->title : std::u16string();
}

std::string WlrootsWindowSystem::AppIdOf(WindowId window) const {
    std::lock_guard lock(m_mutex);
    const Toplevel* t = m_toplevels.Find(window);
    return t != nullptr ? t->appId : std::string();
}

std::optional<ProcessId> WlrootsWindowSystem::WindowProcess(WindowId window) {
    // The search of /proc runs outside the lock, so the reader is never held up by it.
    const std::string appId = AppIdOf(window);
    if (appId.empty()) return std::nullopt;
    return m_programs.Find(appId, CAppIdProgramMap::Clock::now()).pid;
}

std::u16string WlrootsWindowSystem::ProgramName(WindowId window) {
    const std::string appId = AppIdOf(window);
    if (appId.empty()) return {};
    return m_programs.Find(appId, CAppIdProgramMap::Clock::now()).name;
}

}  // namespace vesmar
