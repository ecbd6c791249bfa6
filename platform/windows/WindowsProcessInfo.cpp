#include "platform/windows/WindowsProcessInfo.h"

#include "platform/windows/WideText.h"

namespace vesmar {

std::u16string ExecutableBaseNameOf(std::u16string_view imagePath) {
    const std::size_t slash = imagePath.find_last_of(u"\\/");
    std::u16string_view name =
        slash == std::u16string_view::npos ? imagePath : imagePath.substr(slash + 1);
    return std::u16string(name.substr(0, kMaxBaseNameUnits));
}

std::u16string WindowsProcessInfo::ExecutableBaseName(ProcessId pid) {
    if (pid == 0) return {};
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    // The image path of the process's first module, in the Win32 form ("C:\...\notepad.exe");
    // long paths need the buffer to grow.
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = static_cast<DWORD>(path.size());
        if (::QueryFullProcessImageNameW(process.get(), 0, path.data(), &length)) {
            path.resize(length);
            return ExecutableBaseNameOf(FromWide(path));
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        path.resize(path.size() * 4);
    }
    return {};
}

}  // namespace vesmar
