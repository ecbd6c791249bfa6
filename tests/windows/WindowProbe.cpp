// Reads another program's window for the GUI tests under wine, as a person sees it: the texts
// of the window and of its child controls, where each control is on the screen (for a real
// click there), and a picture of the window.
//
//   window-probe.exe texts CLASS [TITLE]   waits for the window, prints "title<TAB>TEXT", then
//                                          one line per child: ID<TAB>CLASS<TAB>X
//                                          Y<TAB>CHECK<TAB>TEXT (X Y the control's centre on the
//                                          screen; CHECK 0 or 1 for a check box, - otherwise)
//   window-probe.exe gone CLASS [TITLE]    waits until no such window is left
//   window-probe.exe shot CLASS FILE.png   saves what the screen shows of the window
//
// Output is UTF-8 with LF line ends. Exit status: 0 done, 1 no such window (or it stayed), 2 a
// usage error, 3 the picture could not be saved.
#include <windows.h>
// GDI+ needs COM's declarations, which WIN32_LEAN_AND_MEAN leaves out, and the min and max that
// NOMINMAX keeps out of <windows.h>.
#include <objidl.h>
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <fcntl.h>
#include <gdiplus.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT, which reaches a control of another process too.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

HWND FindVisible(const wchar_t* windowClass, const wchar_t* title) {
    HWND window = FindWindowW(windowClass, title);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Polls for up to ten seconds: windows under wine appear and go asynchronously.
HWND WaitFor(const wchar_t* windowClass, const wchar_t* title, bool present) {
    for (int i = 0; i < 100; ++i) {
        HWND window = FindVisible(windowClass, title);
        if ((window != nullptr) == present) return window;
        Sleep(100);
    }
    return FindVisible(windowClass, title);
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    RECT rect;
    GetWindowRect(child, &rect);
    const std::wstring windowClass = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const LONG kind = style & BS_TYPEMASK;
    const bool checkBox =
        windowClass == L"Button" && (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX ||
                                     kind == BS_3STATE || kind == BS_AUTO3STATE);
    const char* check = "-";
    if (checkBox) {
        check = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
    }
    std::printf("%d\t%s\t%ld %ld\t%s\t%s\n", GetDlgCtrlID(child), Utf8(windowClass).c_str(),
                (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, check,
                Utf8(TextOf(child)).c_str());
    return TRUE;
}

int PrintTexts(HWND window) {
    std::printf("title\t%s\n", Utf8(TextOf(window)).c_str());
    RECT rect;
    GetWindowRect(window, &rect);
    std::printf("rect\t%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    EnumChildWindows(window, PrintChild, 0);
    return 0;
}

bool PngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0) return false;
    std::string buffer(size, '\0');
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

// The window's rectangle as the screen shows it now, and its pixels for comparison.
struct Capture {
    HBITMAP bitmap = nullptr;
    std::vector<std::uint32_t> pixels;
};

Capture CaptureRect(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    Capture capture;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    capture.bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, capture.bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    capture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    GetDIBits(memory, capture.bitmap, 0, static_cast<UINT>(height), capture.pixels.data(), &info,
              DIB_RGB_COLORS);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

// Saves the window's rectangle from the screen, as a person sees it, into a PNG file, once the
// picture has settled: a window under wine may take seconds to paint its first view (GDI+ reads
// the system's fonts at its first text).
int SaveShot(HWND window, const wchar_t* path) {
    SetForegroundWindow(window);
    RECT rect;
    GetWindowRect(window, &rect);
    Capture shot = CaptureRect(rect);
    for (int i = 0; i < 30; ++i) {
        Sleep(700);
        Capture next = CaptureRect(rect);
        const bool settled = next.pixels == shot.pixels;
        DeleteObject(shot.bitmap);
        shot = std::move(next);
        if (settled) break;
    }

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int status = 3;
    {
        Gdiplus::Bitmap image(shot.bitmap, nullptr);
        CLSID png;
        if (PngEncoder(png) && image.Save(path, &png, nullptr) == Gdiplus::Ok) status = 0;
    }
    Gdiplus::GdiplusShutdown(token);
    DeleteObject(shot.bitmap);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window-probe.exe texts|gone|shot CLASS [TITLE|FILE]\n");
        return 2;
    }
    const std::wstring command = argv[1];
    const wchar_t* windowClass = argv[2];
    if (command == L"shot") {
        if (argc != 4) return 2;
        HWND window = WaitFor(windowClass, nullptr, true);
        return window == nullptr ? 1 : SaveShot(window, argv[3]);
    }
    const wchar_t* title = argc > 3 ? argv[3] : nullptr;
    if (command == L"texts") {
        HWND window = WaitFor(windowClass, title, true);
        return window == nullptr ? 1 : PrintTexts(window);
    }
    if (command == L"gone") {
        return WaitFor(windowClass, title, false) == nullptr ? 0 : 1;
    }
    return 2;
}
