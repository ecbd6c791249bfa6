/*
 * Answers window questions from the test's maps. The owner, process and caption queries each bump
 * their own counter, while ForegroundWindow and ProgramName are not counted. An unknown window
 * yields owner 0, no pid or an empty caption.
 */
#include "platform/fake/FakeWindowSystem.h"

namespace vesmar {

// This is the lookup shared by the counted queries. The returned pointer stays valid until that
// entry is erased from windows.
const FakeWindow* FakeWindowSystem::Find(WindowId window) const {
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

WindowId FakeWindowSystem::ForegroundWindow() { return foreground; }

WindowId FakeWindowSystem::Owner(WindowId window) {
    ++ownerCalls;
    const FakeWindow* found = Find(window);
    return found ? found->owner : 0;
}

std::optional<ProcessId> FakeWindowSystem::WindowProcess(WindowId window) {
    ++processCalls;
    const FakeWindow* found = Find(window);
    return found ? found->pid : std::nullopt;
}

std::u16string FakeWindowSystem::Caption(WindowId window) {
    ++captionCalls;
    const FakeWindow* found = Find(window);
    return found ? found->caption : std::u16string();
}

std::u16string FakeWindowSystem::ProgramName(WindowId window) {
    auto it = programNames.find(window);
    return it == programNames.end() ? std::u16string() : it->second;
}

}  // namespace vesmar
