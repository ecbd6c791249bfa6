// What the KWin script says about the active window, checked before any of it is believed: the
// run's token (a copy of the script left by an earlier run has another), numbers that are really
// numbers, and a caption cut and decoded as an X11 title is. Plain C++, no D-Bus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WindowSystem.h"

namespace vesmar {

// The arguments of one call, as the script sends them: all strings.
struct KWinReportFields {
    std::string_view token;
    std::string_view captionUtf8;
    std::string_view pid;         // decimal; "0" when KWin does not know it
    std::string_view x11Window;   // decimal X11 window id; "0" for a native Wayland window
    std::string_view internalId;  // KWin's own id of the window, e.g. a braced UUID
};

struct KWinWindowReport {
    // Stable for one window while KWin runs; 0 when no window is active.
    WindowId window = 0;
    std::u16string caption;  // at most kMaxCaptionUnits units
    ProcessId pid = 0;       // 0: unknown
    std::uint32_t x11Window = 0;
};

// Longest internal id taken; KWin's are braced UUIDs of 38 characters.
inline constexpr std::size_t kMaxKWinInternalId = 64;

// The report, or nothing with why set when the call is not from this run's script or is
// malformed. Only the first few kilobytes of a huge caption are looked at.
std::optional<KWinWindowReport> ParseKWinReport(std::string_view expectedToken,
                                                const KWinReportFields& fields, std::string& why);

}  // namespace vesmar
