#include "platform/niri/NiriMessages.h"

#include "platform/ipc/DesktopJson.h"

namespace vesmar {
namespace {

using nlohmann::json;

WindowId IdMember(const json& object, const char* key) {
    if (!object.is_object()) return 0;
    const auto id = object.find(key);
    if (id == object.end() || !id->is_number_unsigned()) return 0;
    return id->get<WindowId>();
}

std::optional<IpcWindow> WindowOf(const json& window) {
    const WindowId id = IdMember(window, "id");
    if (id == 0) return std::nullopt;
    return IpcWindow{id, PidMember(window, "pid"), CaptionMember(window, "title")};
}

bool IsFocused(const json& window) {
    const auto focused = window.find("is_focused");
    return focused != window.end() && focused->is_boolean() && focused->get<bool>();
}

}  // namespace

Result<std::optional<IpcWindow>> ParseNiriFocusedWindow(std::string_view reply) {
    const json parsed = ParseDesktopJson(reply);
    if (parsed.is_object() && parsed.contains("Err")) {
        return Error{"niri answered with an error: " + parsed["Err"].dump()};
    }
    const json* focused = nullptr;
    if (parsed.is_object() && parsed.contains("Ok") && parsed["Ok"].is_object()) {
        const auto found = parsed["Ok"].find("FocusedWindow");
        if (found != parsed["Ok"].end()) focused = &*found;
    }
    if (focused == nullptr || !(focused->is_null() || focused->is_object())) {
        return Error{"the reply to FocusedWindow is not the JSON expected"};
    }
    if (focused->is_null()) return std::optional<IpcWindow>();
    std::optional<IpcWindow> window = WindowOf(*focused);
    if (!window) return Error{"the focused window has no id"};
    return window;
}

bool IsNiriEventStreamStarted(std::string_view reply) {
    const json parsed = ParseDesktopJson(reply);
    return parsed.is_object() && parsed.contains("Ok") && parsed["Ok"] == "Handled";
}

void CNiriWindows::Keep(IpcWindow window) {
    if (m_windows.size() >= kMaxWindows && !m_windows.contains(window.id)) return;
    m_windows[window.id] = std::move(window);
}

void CNiriWindows::SetFocused(const std::optional<IpcWindow>& window) {
    m_focused = window ? window->id : 0;
    if (window) Keep(*window);
}

void CNiriWindows::Clear() {
    m_windows.clear();
    m_focused = 0;
}

const IpcWindow* CNiriWindows::Focused() const {
    const auto found = m_windows.find(m_focused);
    return found != m_windows.end() ? &found->second : nullptr;
}

bool CNiriWindows::Apply(std::string_view line) {
    const json event = ParseDesktopJson(line);
    if (!event.is_object()) return false;
    if (const auto changed = event.find("WindowsChanged"); changed != event.end()) {
        const json* windows =
            changed->is_object() && changed->contains("windows") ? &(*changed)["windows"] : nullptr;
        if (windows == nullptr || !windows->is_array()) return true;
        m_windows.clear();
        m_focused = 0;
        for (const json& window : *windows) {
            std::optional<IpcWindow> known = WindowOf(window);
            if (!known) continue;
            if (IsFocused(window)) m_focused = known->id;
            Keep(std::move(*known));
        }
    } else if (const auto opened = event.find("WindowOpenedOrChanged"); opened != event.end()) {
        const json window = opened->is_object() ? opened->value("window", json()) : json();
        std::optional<IpcWindow> known = WindowOf(window);
        if (!known) return true;
        // A focused window takes the focus from every other; one that says it is not focused
        // no longer has it.
        if (IsFocused(window)) {
            m_focused = known->id;
        } else if (m_focused == known->id) {
            m_focused = 0;
        }
        Keep(std::move(*known));
    } else if (const auto closed = event.find("WindowClosed"); closed != event.end()) {
        const WindowId id = IdMember(*closed, "id");
        m_windows.erase(id);
        if (m_focused == id) m_focused = 0;
    } else if (const auto focus = event.find("WindowFocusChanged"); focus != event.end()) {
        m_focused = IdMember(*focus, "id");
    }
    return true;
}

}  // namespace vesmar
