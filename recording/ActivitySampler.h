// The second half of every tick: find the window the user works in, climb to its top-level
// owner, and credit its caption and its program's executable name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FocusedProgram.h"
#include "platform/WindowSystem.h"
#include "recording/UsageTable.h"

namespace vesmar {

// What one tick credits: the top-level window's caption and its program's name.
struct WindowKeys {
    std::u16string caption;
    std::u16string program;

    bool operator==(const WindowKeys&) const = default;
};

// What a tick may record of a window (the user's rules): keys as they may be credited, or
// nothing when the window is not to be recorded at all.
class IWindowFilter {
  public:
    virtual ~IWindowFilter() = default;
    virtual std::optional<WindowKeys> Apply(WindowKeys keys) const = 0;
};

class CActivitySampler {
  public:
    // Both services must outlive the sampler.
    CActivitySampler(IWindowSystem& windows, IProcessInfo& processes)
        : m_windows(windows), m_processes(processes) {}

    // Credits elapseMs / 1000 seconds to the foreground window's caption in captions, then to its
    // executable base name in filenames. No foreground window: nothing is credited.
    void Sample(CUsageTable& captions, CUsageTable& filenames, std::int32_t elapseMs);

    // The keys Sample would credit, or nothing when no window has the focus or the filter
    // skips it. Polls the window system first, so it is called once per tick.
    std::optional<WindowKeys> ReadForeground();

    // Whether the last ReadForeground found a window that the filter skipped: that tick is not
    // recorded at all, not even as time at no window.
    bool lastSkipped() const { return m_bLastSkipped; }

    // Every ReadForeground from now on passes the window through filter. filter must outlive
    // the sampler; null records every window as it is.
    void UseFilter(const IWindowFilter* filter) { m_pFilter = filter; }

    // The seconds one tick of elapseMs credits.
    static std::int64_t CreditOf(std::int32_t elapseMs) {
        // Truncated in 32 bits first, so a negative or odd period gives the same credit it
        // always has; widened afterwards.
        return static_cast<std::int64_t>(elapseMs / 1000);
    }

    // The executable base name of pid, empty when it cannot be found.
    std::u16string GetProcessBaseName(ProcessId pid);

    // Every ReadForeground from now on also leaves the focused window's program in note (or
    // nothing when no window has the focus), for the presence sources that judge by it. note
    // must outlive the sampler; null stops it.
    void NoteFocusIn(CFocusedProgramNote* note) { m_pFocusNote = note; }

  private:
    IWindowSystem& m_windows;
    IProcessInfo& m_processes;
    CFocusedProgramNote* m_pFocusNote = nullptr;
    const IWindowFilter* m_pFilter = nullptr;
    bool m_bLastSkipped = false;
};

}  // namespace vesmar
