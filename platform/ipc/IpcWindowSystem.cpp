#include "platform/ipc/IpcWindowSystem.h"

namespace vesmar {

const IpcWindow* CIpcWindowSystem::FocusedAs(WindowId window) const {
    const IpcWindow* focused = Focused();
    return focused != nullptr && focused->id == window ? focused : nullptr;
}

void CIpcWindowSystem::Poll() {
    if (!m_lost) TakeInEvents();
}

void CIpcWindowSystem::Failed(const std::string& whyNot, bool nobodyListens) {
    ForgetFocus();
    if (!nobodyListens || m_lost) return;
    m_log.Warn(m_desktop + " is gone: " + whyNot);
    m_lost = true;
}

WindowId CIpcWindowSystem::ForegroundWindow() {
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
