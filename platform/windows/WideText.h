// Text between the core's UTF-16 strings and the Win32 wide-character calls (wchar_t is UTF-16
// on Windows, so the units are the same), and the system's own words for an error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vesmar {

inline std::wstring ToWide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string FromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

// path with every '\' turned into '/', the separator the core writes.
std::u16string WithForwardSlashes(std::u16string path);

// The system's description of a Win32 error code, without its trailing line break; the code's
// number in words when the system has none.
std::u16string SystemErrorText(DWORD error);

// Owns one kernel handle and closes it on every path.
class UniqueHandle {
  public:
    explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE && m_handle; }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (*this) ::CloseHandle(m_handle);
        m_handle = handle;
    }

  private:
    HANDLE m_handle;
};

}  // namespace vesmar
