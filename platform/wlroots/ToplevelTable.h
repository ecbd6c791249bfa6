// What the compositor has told about its toplevel windows through the foreign-toplevel protocol,
// kept as plain data: every property arrives as an event and takes effect with the window's next
// "done", so a tick reads a consistent picture without asking the compositor anything. Titles
// are decoded and cut when they arrive, so a huge one costs nothing later.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/WindowSystem.h"

namespace vesmar {

// The state value the protocol gives a toplevel that has the user's input.
inline constexpr std::uint32_t kToplevelActivated = 2;
// An app_id longer than this names no real program; the rest is dropped.
inline constexpr std::size_t kMaxAppIdBytes = 512;

struct Toplevel {
    std::u16string title;  // decoded from UTF-8, at most kMaxCaptionUnits units
    std::string appId;     // as sent, at most kMaxAppIdBytes bytes
    bool activated = false;
    WindowId parent = 0;
    // When the window last became activated (a count of "done" events), to choose among
    // several activated windows (one per seat) the one the user went to last.
    std::uint64_t activatedAt = 0;
};

class CToplevelTable {
  public:
    // A new window, known from now on under the returned id (never 0, never reused).
    WindowId Add();
    // Forgets a window that was closed.
    void Remove(WindowId window);

    // Pending changes, applied by Done. Calls for unknown windows are ignored.
    void SetTitle(WindowId window, std::string_view utf8);
    void SetAppId(WindowId window, std::string_view appId);
    // The complete state list; any value not known to the protocol is ignored.
    void SetState(WindowId window, std::span<const std::uint32_t> states);
    // parent 0 means none.
    void SetParent(WindowId window, WindowId parent);
    void Done(WindowId window);

    // The activated window; 0 when none is.
    WindowId Focused() const;
    // The window's parent when it is still known and is not the window itself; 0 otherwise.
    WindowId Parent(WindowId window) const;
    // Null when the window is unknown or closed.
    const Toplevel* Find(WindowId window) const;
    std::size_t size() const { return m_windows.size(); }

  private:
    struct Entry {
        Toplevel current;
        std::optional<std::u16string> title;
        std::optional<std::string> appId;
        std::optional<bool> activated;
        std::optional<WindowId> parent;
    };
    std::unordered_map<WindowId, Entry> m_windows;
    WindowId m_lastId = 0;
    std::uint64_t m_doneCount = 0;
};

}  // namespace vesmar
