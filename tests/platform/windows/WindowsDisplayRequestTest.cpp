// A program that keeps the display on, as a video player does, makes the presence report an idle
// inhibitor. Wine answers the system execution state with a fixed ES_USER_PRESENT whatever any
// thread asks for, so there the test checks only that the reading follows the state the system
// tells; on Windows it also checks that this thread's own request shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <iostream>

#include "platform/windows/WindowsPresence.h"

namespace vesmar {
namespace {

bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Holds ES_DISPLAY_REQUIRED for this thread for its lifetime, as a player does while it plays.
class DisplayRequest {
  public:
    DisplayRequest() : m_previous(::SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED)) {}
    ~DisplayRequest() { ::SetThreadExecutionState(ES_CONTINUOUS); }
    DisplayRequest(const DisplayRequest&) = delete;
    DisplayRequest& operator=(const DisplayRequest&) = delete;
    bool taken() const { return m_previous != 0; }

  private:
    EXECUTION_STATE m_previous;
};

TEST(WindowsDisplayRequestTest, AProgramKeepingTheDisplayOnIsAnIdleInhibitor) {
    WindowsPresence presence;
    const std::optional<EXECUTION_STATE> before = SystemExecutionStateNow();
    ASSERT_TRUE(before.has_value()) << "CallNtPowerInformation(SystemExecutionState) failed";

    DisplayRequest request;
    ASSERT_TRUE(request.taken()) << "SetThreadExecutionState refused ES_DISPLAY_REQUIRED";
    const std::optional<EXECUTION_STATE> held = SystemExecutionStateNow();
    ASSERT_TRUE(held.has_value());
    const PresenceReading reading = presence.Read();
    EXPECT_EQ(reading.idleInhibited, (*held & ES_DISPLAY_REQUIRED) != 0) << "state " << *held;
    if (UnderWine()) {
        std::cout << "wine tells the execution state 0x" << std::hex << *held
                  << ", whatever a thread asks for: the request itself is not seen here\n";
        return;
    }
    EXPECT_NE(*held & ES_DISPLAY_REQUIRED, 0u);
    EXPECT_TRUE(reading.idleInhibited);
}

}  // namespace
}  // namespace vesmar
