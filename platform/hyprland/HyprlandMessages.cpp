#include "platform/hyprland/HyprlandMessages.h"

#include <array>

#include "platform/ipc/DesktopJson.h"

namespace vesmar {

WindowId ParseHyprlandAddress(std::string_view text) {
    if (text.starts_with("0x")) text.remove_prefix(2);
    if (text.empty() || text.size() > 16) return 0;
    WindowId address = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return 0;
        address = address * 16 + static_cast<WindowId>(digit);
    }
    return address;
}

bool ParseHyprlandActiveWindow(std::string_view reply, std::optional<IpcWindow>& window) {
    const nlohmann::json active = ParseDesktopJson(reply);
    if (!active.is_object()) return false;
    window.reset();
    if (active.empty()) return true;
    const WindowId id = ParseHyprlandAddress(StringMember(active, "address"));
    if (id == 0) return false;
    window = IpcWindow{id, PidMember(active, "pid"), CaptionMember(active, "title")};
    return true;
}

bool HyprlandEventTouchesFocus(std::string_view line, WindowId focused) {
    const std::size_t arrow = line.find(">>");
    if (arrow == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, arrow);
    const std::string_view data = line.substr(arrow + 2);
    // Whatever moves the focus: a window, a workspace or a monitor (an empty workspace has it).
    constexpr std::array<std::string_view, 6> kFocusEvents{
        "activewindow", "activewindowv2", "workspace", "workspacev2", "focusedmon", "focusedmonv2"};
    for (std::string_view focusEvent : kFocusEvents) {
        if (name == focusEvent) return true;
    }
    // Events about one window, named by its address first.
    if (name == "windowtitle" || name == "windowtitlev2" || name == "closewindow") {
        const WindowId window = ParseHyprlandAddress(data.substr(0, data.find(',')));
        return focused == 0 || window == 0 || window == focused;
    }
    return false;
}

}  // namespace vesmar
