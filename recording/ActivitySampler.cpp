#include "recording/ActivitySampler.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vesmar {
namespace {

// A real owner chain is two or three windows deep; past this the chain is hostile or broken.
constexpr std::size_t kMaxClimb = 32;

// Keys stop at the first zero unit; captions are then cut by CutCaption, program names here.
std::u16string UpToZero(std::u16string text) {
    text.resize(std::min(text.find(u'\0'), text.size()));
    return text;
}

std::u16string FitKey(std::u16string text, std::size_t maxUnits) {
    text = UpToZero(std::move(text));
    if (text.size() > maxUnits) text.resize(maxUnits);
    return text;
}

WindowId ClimbToTop(IWindowSystem& windows, WindowId window) {
    // A window transient for itself or for its own dialog makes a loop; the climb stops at the
    // last window not yet visited, which is the top of what the chain can say.
    std::array<WindowId, kMaxClimb> visited{};
    std::size_t count = 0;
    while (count < visited.size()) {
        visited[count++] = window;
        WindowId owner = windows.Owner(window);
        if (owner == 0 ||
            std::find(visited.begin(), visited.begin() + count, owner) != visited.begin() + count) {
            break;
        }
        window = owner;
    }
    return window;
}

}  // namespace

void CActivitySampler::Sample(CUsageTable& captions, CUsageTable& filenames,
                              std::int32_t elapseMs) {
    const std::optional<WindowKeys> keys = ReadForeground();
    if (!keys) return;
    const std::int64_t credit = CreditOf(elapseMs);
    captions.Add(keys->caption, credit);
    filenames.Add(keys->program, credit);
}

std::optional<WindowKeys> CActivitySampler::ReadForeground() {
    // Once per tick, before the questions: what the desktop said since the last one.
    m_windows.Poll();
    m_bLastSkipped = false;
    WindowId window = m_windows.ForegroundWindow();
    if (window == 0) {
        if (m_pFocusNote != nullptr) m_pFocusNote->Set(std::nullopt);
        return std::nullopt;
    }
    window = ClimbToTop(m_windows, window);

    WindowKeys keys;
    const std::optional<ProcessId> pid = m_windows.WindowProcess(window);
    if (pid) {
        keys.program = GetProcessBaseName(*pid);
    } else {
        keys.program = FitKey(m_windows.ProgramName(window), kMaxBaseNameUnits);
    }
    keys.caption = CutCaption(UpToZero(m_windows.Caption(window)));
    if (m_pFocusNote != nullptr) m_pFocusNote->Set(FocusedProgram{pid, keys.program});
    if (m_pFilter == nullptr) return keys;
    std::optional<WindowKeys> kept = m_pFilter->Apply(std::move(keys));
    m_bLastSkipped = !kept;
    return kept;
}

std::u16string CActivitySampler::GetProcessBaseName(ProcessId pid) {
    return FitKey(m_processes.ExecutableBaseName(pid), kMaxBaseNameUnits);
}

}  // namespace vesmar
