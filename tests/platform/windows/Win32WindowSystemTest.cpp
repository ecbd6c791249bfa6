// The foreground window on Windows with real windows (a display is needed: under wine, Xvfb and
// a window manager): the owner chain of a dialog, captions in any script and their cut, and the
// sampler crediting the top owner's caption and this program's executable name.
#include "platform/windows/Win32WindowSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/WideText.h"
#include "platform/windows/WindowsProcessInfo.h"
#include "recording/ActivitySampler.h"

namespace vesmar {
namespace {

constexpr wchar_t kClass[] = L"VesmarWindowSystemTest";

// Lets the windows' own messages through, as the program's loop would between ticks.
void Pump(DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    do {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    } while (::GetTickCount64() < end);
}

class Win32WindowSystemTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        ::RegisterClassW(&windowClass);
    }

    HWND Make(std::u16string_view caption, HWND owner = nullptr,
              DWORD style = WS_OVERLAPPEDWINDOW) {
        const HWND window =
            ::CreateWindowExW(0, kClass, ToWide(caption).c_str(), style, 40, 40, 300, 200, owner,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (window != nullptr) m_windows.push_back(window);
        return window;
    }

    // Brings window to the front and waits until the system says it is (focus moves through the
    // window manager, which takes its time).
    bool Activate(HWND window) {
        ::ShowWindow(window, SW_SHOW);
        for (int i = 0; i < 100; ++i) {
            ::SetForegroundWindow(window);
            Pump(30);
            if (::GetForegroundWindow() == window) return true;
        }
        return false;
    }

    void TearDown() override {
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) ::DestroyWindow(*it);
        Pump(10);
    }

    Win32WindowSystem m_system;
    std::vector<HWND> m_windows;
};

TEST_F(Win32WindowSystemTest, ADialogCountsUnderItsOwnersCaptionAndProgram) {
    const std::u16string mainCaption = u"한글 문서 — Редактор";
    const HWND main = Make(mainCaption);
    ASSERT_NE(main, nullptr);
    const HWND dialog = Make(u"Ελληνικά: Save as", main, WS_POPUPWINDOW | WS_CAPTION);
    ASSERT_NE(dialog, nullptr);
    const HWND child = Make(u"a child control", main, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(Activate(main));
    ASSERT_TRUE(Activate(dialog));

    EXPECT_EQ(m_system.ForegroundWindow(), ToWindowId(dialog));
    EXPECT_EQ(m_system.Owner(ToWindowId(dialog)), ToWindowId(main));
    EXPECT_EQ(m_system.Owner(ToWindowId(main)), 0u);
    EXPECT_EQ(m_system.Owner(ToWindowId(child)), ToWindowId(main));
    EXPECT_EQ(m_system.Caption(ToWindowId(main)), mainCaption);
    EXPECT_EQ(m_system.WindowProcess(ToWindowId(dialog)), ::GetCurrentProcessId());

    WindowsProcessInfo processes;
    CActivitySampler sampler(m_system, processes);
    EXPECT_EQ(sampler.ReadForeground(), (WindowKeys{mainCaption, u"windows_window_test.exe"}));
}

TEST_F(Win32WindowSystemTest, CaptionsAreCutWhereTheTablesCutThem) {
    // 510 units, then a pair the cut splits: its first half stays.
    const std::u16string caption = std::u16string(510, u'x') + u"😀" + u"tail";
    const HWND window = Make(caption);
    ASSERT_NE(window, nullptr);
    const std::u16string read = m_system.Caption(ToWindowId(window));
    EXPECT_EQ(read, CutCaption(caption));
    EXPECT_EQ(read.size(), kMaxCaptionUnits);
    EXPECT_EQ(read.back(), u"😀"[0]);

    // A window that is gone has no caption, owner or process.
    const WindowId gone = ToWindowId(window);
    ::DestroyWindow(window);
    m_windows.clear();
    EXPECT_EQ(m_system.Caption(gone), u"");
    EXPECT_EQ(m_system.Owner(gone), 0u);
    EXPECT_EQ(m_system.WindowProcess(gone), std::nullopt);
}

}  // namespace
}  // namespace vesmar
