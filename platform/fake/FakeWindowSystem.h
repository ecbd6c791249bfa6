// A desktop for tests: windows with an owner, a process id and a caption, and a foreground
// window the test sets. Captions come back as stored, uncut, so tests see the caller's own cut.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/WindowSystem.h"

namespace vesmar {

struct FakeWindow {
    WindowId owner = 0;
    std::optional<ProcessId> pid;
    std::u16string caption;
};

class FakeWindowSystem : public IWindowSystem {
  public:
    WindowId ForegroundWindow() override;
    WindowId Owner(WindowId window) override;
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
    std::u16string ProgramName(WindowId window) override;

    // A window that is not in the map behaves like one that has just been destroyed.
    std::map<WindowId, FakeWindow> windows;
    WindowId foreground = 0;
    // What the window system calls a window's program when it gives no process id.
    std::map<WindowId, std::u16string> programNames;

    // How often each question was asked, to bound the work of one tick.
    int ownerCalls = 0;
    int processCalls = 0;
    int captionCalls = 0;

  private:
    const FakeWindow* Find(WindowId window) const;
};

}  // namespace vesmar
