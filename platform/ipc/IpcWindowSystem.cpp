#include "platform/ipc/IpcWindowSystem.h"

namespace vesmar {

const IpcWindow* CIpcWindowSystem::FocusedAs(WindowId window) const {
    const IpcWindow* focused = Focused();
    return focused != nullptr && focused->id == window ? focused : nullptr;
}

WindowId CIpcWindowSystem::ForegroundWindow() {
    if (!m_lost) TakeInEvents();
    const IpcWindow* focused = Focused();
    return focused != nullptr ? focused->id : 0;
}

std::optional<ProcessId> CIpcWindowSystem::WindowProcess(WindowId window) {
    const IpcWindow* focused = FocusedAs(window);
    return focused != nullptr ? focused->pid : std::nullopt;
}

std::u16string CIpcWindowSystem::Caption(WindowId window) {
    const IpcWindow* focused = FocusedAs(window);
    return focused != nullptr ? focused->caption : std::u16string();
}

}  // namespace vesmar
