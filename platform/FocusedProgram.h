// The program of the window that has the focus, as the recorder's last tick found it: its process
// and its name as the tables credit it. Presence sources that judge by the focused window's
// program (a media player playing in it is someone watching) read it here, so they need neither
// the recorder nor the window system.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/WindowSystem.h"

namespace vesmar {

struct FocusedProgram {
    // The process of the focused top-level window; nothing where the window system gives none.
    std::optional<ProcessId> pid;
    // Its executable base name, or the name the window system gives instead; empty if unknown.
    std::u16string program;

    bool operator==(const FocusedProgram&) const = default;
};

// Written by whoever reads the focused window each tick, read by the presence sources.
class CFocusedProgramNote {
  public:
    // Nothing: no window has the focus.
    void Set(std::optional<FocusedProgram> focus) { m_focus = std::move(focus); }
    const std::optional<FocusedProgram>& Get() const { return m_focus; }

  private:
    std::optional<FocusedProgram> m_focus;
};

}  // namespace vesmar
