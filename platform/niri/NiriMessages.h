// What the sampler needs out of niri's IPC (JSON, one message a line): the reply to
// "FocusedWindow", and the windows and the focus followed through the event stream, whose first
// events give the whole present state. Pure code over the text, so hostile lines can be tried
// without a compositor.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ipc/IpcWindowSystem.h"

namespace vesmar {

// The reply to "FocusedWindow": the window, empty when nothing has the focus, or an error when
// the reply is one or is not the JSON expected.
Result<std::optional<IpcWindow>> ParseNiriFocusedWindow(std::string_view reply);

// True for the reply that starts the event stream.
bool IsNiriEventStreamStarted(std::string_view reply);

class CNiriWindows {
  public:
    // More windows than anyone opens; past it new ones are not kept, and get no credit.
    static constexpr std::size_t kMaxWindows = 4096;

    // Takes in one event line; false when it is not JSON, and the stream cannot be trusted.
    bool Apply(std::string_view line);
    // The focused window as a "FocusedWindow" reply gave it.
    void SetFocused(const std::optional<IpcWindow>& window);
    // Forgets everything (before the stream starts again).
    void Clear();

    // The focused window; null when none, or when niri named one it never described.
    const IpcWindow* Focused() const;
    std::size_t size() const { return m_windows.size(); }

  private:
    void Keep(IpcWindow window);

    std::unordered_map<WindowId, IpcWindow> m_windows;
    WindowId m_focused = 0;
};

}  // namespace vesmar
