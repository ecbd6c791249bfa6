// What the sampler needs out of sway's JSON: the focused view of a GET_TREE reply, and the view
// and kind of change of a window event. Pure functions over the payload text, so hostile
// payloads can be tried without a compositor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ipc/IpcWindowSystem.h"

namespace vesmar {

// The focused view in a GET_TREE reply: false when the reply is not a tree; focused is empty
// when a workspace, an output or a split container has the focus rather than a view.
bool FocusedViewInTree(std::string_view reply, std::optional<IpcWindow>& focused);

struct SwayWindowEvent {
    enum class Change { kFocus, kTitle, kClose, kOther };
    Change change = Change::kOther;
    // The container's id, view or not (a closing view may no longer say what it was).
    WindowId id = 0;
    // Empty when the event's container is not a view.
    std::optional<IpcWindow> view;
};

// A window event's payload; nothing when it is not one.
std::optional<SwayWindowEvent> ParseSwayWindowEvent(std::string_view payload);

// True for a reply {"success": true} (to SUBSCRIBE).
bool IsSwaySuccess(std::string_view reply);

// Follows the focused view through one event of type (window, workspace or another).
void ApplySwayEvent(std::optional<IpcWindow>& focused, std::uint32_t type,
                    std::string_view payload);

}  // namespace vesmar
