#include "platform/windows/SingleInstance.h"

#include "platform/windows/WideText.h"

namespace vesmar {

SingleInstance::SingleInstance(std::u16string name) {
    // "Local\" keeps it to this session: another user logged on at the same time runs their own.
    const std::wstring mutexName = L"Local\\" + ToWide(name) + L".SingleInstance";
    m_mutex = ::CreateMutexW(nullptr, FALSE, mutexName.c_str());
    // A mutex that cannot be made (a name taken by another kind of object) is taken as no other
    // instance: better two recorders than none.
    m_bFirst = m_mutex == nullptr || ::GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (m_mutex != nullptr) ::CloseHandle(m_mutex);
}

UINT SingleInstance::ShowMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"Vesmar.ShowWindow");
    return message;
}

bool SingleInstance::AskRunningToShow(const std::u16string& windowClass) {
    const HWND running = ::FindWindowW(ToWide(windowClass).c_str(), nullptr);
    if (running == nullptr) return false;
    // The running instance may take the foreground: the user's own start allows it that.
    DWORD process = 0;
    ::GetWindowThreadProcessId(running, &process);
    ::AllowSetForegroundWindow(process);
    return ::PostMessageW(running, ShowMessage(), 0, 0) != FALSE;
}

}  // namespace vesmar
