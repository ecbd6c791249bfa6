#include "platform/sway/SwayMessages.h"

#include <vector>

#include "platform/ipc/DesktopJson.h"
#include "platform/sway/SwayIpc.h"

namespace vesmar {
namespace {

using nlohmann::json;

WindowId IdOf(const json& node) {
    if (!node.is_object()) return 0;
    const auto id = node.find("id");
    if (id == node.end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0) return 0;
    return static_cast<WindowId>(id->get<std::int64_t>());
}

// A view has a shell (xdg_shell or xwayland); workspaces, outputs and split containers do not.
std::optional<IpcWindow> ViewOf(const json& node) {
    const WindowId id = IdOf(node);
    if (id == 0 || !node.contains("shell")) return std::nullopt;
    IpcWindow view;
    view.id = id;
    view.pid = PidMember(node, "pid");
    view.caption = CaptionMember(node, "name");
    return view;
}

bool IsFocused(const json& node) {
    const auto focused = node.find("focused");
    return focused != node.end() && focused->is_boolean() && focused->get<bool>();
}

}  // namespace

bool FocusedViewInTree(std::string_view reply, std::optional<IpcWindow>& focused) {
    const json tree = ParseDesktopJson(reply);
    if (!tree.is_object() || !tree.contains("nodes")) return false;
    focused.reset();
    // Depth-first without recursion, so a hostile nesting cannot exhaust the stack.
    std::vector<const json*> pending{&tree};
    while (!pending.empty()) {
        const json& node = *pending.back();
        pending.pop_back();
        if (!node.is_object()) continue;
        if (IsFocused(node)) {
            focused = ViewOf(node);
            return true;
        }
        for (const char* children : {"nodes", "floating_nodes"}) {
            const auto list = node.find(children);
            if (list == node.end() || !list->is_array()) continue;
            for (const json& child : *list) pending.push_back(&child);
        }
    }
    return true;
}

std::optional<SwayWindowEvent> ParseSwayWindowEvent(std::string_view payload) {
    const json event = ParseDesktopJson(payload);
    if (!event.is_object()) return std::nullopt;
    const std::string change = StringMember(event, "change");
    const auto container = event.find("container");
    if (change.empty() || container == event.end()) return std::nullopt;
    SwayWindowEvent parsed;
    if (change == "focus") parsed.change = SwayWindowEvent::Change::kFocus;
    if (change == "title") parsed.change = SwayWindowEvent::Change::kTitle;
    if (change == "close") parsed.change = SwayWindowEvent::Change::kClose;
    parsed.id = IdOf(*container);
    parsed.view = ViewOf(*container);
    return parsed;
}

bool IsSwaySuccess(std::string_view reply) {
    const json parsed = ParseDesktopJson(reply);
    if (!parsed.is_object()) return false;
    const auto success = parsed.find("success");
    return success != parsed.end() && success->is_boolean() && success->get<bool>();
}

void ApplySwayEvent(std::optional<IpcWindow>& focused, std::uint32_t type,
                    std::string_view payload) {
    if (type == kSwayWorkspaceEvent) {
        // Sway announces a move to another workspace before the view there that takes the
        // focus, if any: an empty workspace has the focus until then.
        if (StringMember(ParseDesktopJson(payload), "change") == "focus") focused.reset();
        return;
    }
    if (type != kSwayWindowEvent) return;
    std::optional<SwayWindowEvent> event = ParseSwayWindowEvent(payload);
    if (!event) return;
    const bool aboutFocused = focused && focused->id == event->id;
    switch (event->change) {
        case SwayWindowEvent::Change::kFocus:
            focused = std::move(event->view);
            break;
        case SwayWindowEvent::Change::kTitle:
            if (aboutFocused && event->view) focused = std::move(event->view);
            break;
        case SwayWindowEvent::Change::kClose:
            if (aboutFocused) focused.reset();
            break;
        case SwayWindowEvent::Change::kOther:
            break;
    }
}

}  // namespace vesmar
