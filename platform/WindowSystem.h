// What the activity sampler asks of the desktop on every tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesmar {

// An opaque window handle; 0 means no window.
using WindowId = std::uint64_t;
using ProcessId = std::uint32_t;

// Longest caption the sampler credits, in UTF-16 units.
inline constexpr std::size_t kMaxCaptionUnits = 511;
// caption cut to kMaxCaptionUnits: the one place the cut is made, by every backend and the
// sampler alike. A surrogate pair split by the cut keeps its first half, as Vesmar has always
// recorded such a caption.
std::u16string CutCaption(std::u16string caption);
// A caption a desktop sends as UTF-8, decoded (each malformed sequence one U+FFFD) and cut with
// CutCaption. Only the bytes that can reach the cut are read, so a hostile 1 MiB title costs
// no more than a short one.
std::u16string CaptionFromUtf8(std::string_view utf8);

// Longest executable base name, in UTF-16 units.
inline constexpr std::size_t kMaxBaseNameUnits = 259;

class IWindowSystem {
  public:
    virtual ~IWindowSystem() = default;

    // Takes in what the desktop has said since the last tick, without waiting. The sampler calls
    // it once at the start of every tick; the queries below answer from what it took in and
    // change nothing themselves.
    virtual void Poll() {}

    // The window that has the user's input, or 0.
    virtual WindowId ForegroundWindow() = 0;

    // The window's parent or owner (for a pop-up such as a dialog), or 0 when it has neither.
    virtual WindowId Owner(WindowId window) = 0;

    // The id of the process that created the window, on this machine; nothing when unknown.
    virtual std::optional<ProcessId> WindowProcess(WindowId window) = 0;

    // The window's caption cut to kMaxCaptionUnits; empty when it has none or is gone.
    virtual std::u16string Caption(WindowId window) = 0;

    // The name of the window's program when WindowProcess finds no process but the window system
    // still names the program (a Wayland app_id mapped to its executable); empty otherwise.
    virtual std::u16string ProgramName(WindowId /*window*/) { return {}; }
};

class IProcessInfo {
  public:
    virtual ~IProcessInfo() = default;

    // The base file name of the process's executable cut to kMaxBaseNameUnits; empty on any
    // failure.
    virtual std::u16string ExecutableBaseName(ProcessId pid) = 0;
};

}  // namespace vesmar
