#include "platform/windows/ConsoleExitSignals.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace vesmar {
namespace {

// How long a close, log-off or shutdown is held back for the save; Windows ends the process
// after about five seconds anyway.
constexpr DWORD kSaveGraceMs = 4500;

HANDLE g_event = nullptr;
// The requests waiting, one bit per CTRL_*_EVENT code (0..6).
std::atomic<unsigned> g_pending{0};

BOOL WINAPI OnControl(DWORD controlEvent) {
    if (controlEvent > 6) return FALSE;
    g_pending.fetch_or(1u << controlEvent);
    if (g_event != nullptr) ::SetEvent(g_event);
    if (controlEvent == CTRL_CLOSE_EVENT || controlEvent == CTRL_LOGOFF_EVENT ||
        controlEvent == CTRL_SHUTDOWN_EVENT) {
        // Returning ends the process at once; the program's own exit ends it sooner.
        ::Sleep(kSaveGraceMs);
    }
    return TRUE;
}

}  // namespace

std::optional<int> ConsoleExitSignals::Install() {
    static const std::optional<int> installed = []() -> std::optional<int> {
        g_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (g_event == nullptr) return std::nullopt;
        if (!::SetConsoleCtrlHandler(OnControl, TRUE)) return std::nullopt;
        return static_cast<int>(reinterpret_cast<std::intptr_t>(g_event));
    }();
    return installed;
}

std::optional<int> ConsoleExitSignals::TakePending() {
    unsigned pending = g_pending.load();
    while (pending != 0) {
        const unsigned lowest = pending & (~pending + 1);
        if (g_pending.compare_exchange_weak(pending, pending & ~lowest)) {
            if ((pending & ~lowest) == 0 && g_event != nullptr) {
                // A request that came in meanwhile sets it again.
                ::ResetEvent(g_event);
                if (g_pending.load() != 0) ::SetEvent(g_event);
            }
            int code = 0;
            while ((1u << code) != lowest) ++code;
            return code;
        }
    }
    return std::nullopt;
}

bool ConsoleExitSignals::Raise(unsigned long controlEvent) {
    return OnControl(controlEvent) != FALSE;
}

}  // namespace vesmar
