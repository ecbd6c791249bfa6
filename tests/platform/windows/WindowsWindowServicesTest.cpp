// The services that need windows (a display): the message box shows storage's text and returns
// once acknowledged, and a second start reaches the running instance's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/windows/MessageBoxSink.h"
#include "platform/windows/SingleInstance.h"
#include "platform/windows/WideText.h"

namespace vesmar {
namespace {

// The texts of the static controls of window, where a message box keeps its text.
std::vector<std::u16string> StaticTexts(HWND window) {
    std::vector<std::u16string> texts;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t className[32] = {};
            ::GetClassNameW(child, className, 32);
            if (std::wstring_view(className) == L"Static") {
                wchar_t text[256] = {};
                const int length = ::GetWindowTextW(child, text, 256);
                if (length > 0) {
                    reinterpret_cast<std::vector<std::u16string>*>(found)->push_back(
                        FromWide(std::wstring_view(text, static_cast<std::size_t>(length))));
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(MessageBoxSinkTest, ShowsTheTextAndReturnsWhenAcknowledged) {
    const std::u16string message = u"File could not be opened 11\n기록/27_03_05_Caption.log";
    std::atomic<bool> pressed{false};
    std::vector<std::u16string> seen;
    // The user: finds the box titled "Vesmar", reads it and presses OK.
    std::thread user([&] {
        for (int i = 0; i < 500 && !pressed; ++i) {
            if (const HWND box = ::FindWindowW(L"#32770", L"Vesmar")) {
                seen = StaticTexts(box);
                pressed = ::PostMessageW(box, WM_COMMAND, IDOK, 0) != FALSE;
            }
            ::Sleep(20);
        }
    });
    MessageBoxSink sink;
    sink.ShowMessage(message);
    user.join();
    ASSERT_TRUE(pressed);
    // The box shows the text with its line break as a line break.
    const std::u16string expected = message;
    EXPECT_NE(std::find_if(seen.begin(), seen.end(),
                           [&](const std::u16string& text) {
                               std::u16string flat = text;
                               std::erase(flat, u'\r');
                               return flat == expected;
                           }),
              seen.end());
}

LRESULT CALLBACK CountShowMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SingleInstance::ShowMessage()) {
        ++*reinterpret_cast<int*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(SingleInstanceWindowTest, ASecondStartAsksTheRunningWindowToShow) {
    const std::wstring className = L"VesmarInstanceTest" + std::to_wstring(::GetCurrentProcessId());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountShowMessages;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    const std::u16string name = FromWide(className);
    EXPECT_FALSE(SingleInstance::AskRunningToShow(name));  // nothing runs yet

    // The running instance's window, hidden as when it starts minimised to the tray.
    const HWND running =
        ::CreateWindowExW(0, className.c_str(), L"Vesmar", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                          nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(running, nullptr);
    int shown = 0;
    ::SetWindowLongPtrW(running, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&shown));
    EXPECT_TRUE(SingleInstance::AskRunningToShow(name));
    MSG message;
    for (int i = 0; i < 100 && shown == 0; ++i) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        ::Sleep(10);
    }
    EXPECT_EQ(shown, 1);
    ::DestroyWindow(running);
}

}  // namespace
}  // namespace vesmar
