#include "platform/windows/ShellFolders.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/WideText.h"

namespace vesmar {
namespace {

std::optional<std::u16string> KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::optional<std::u16string> folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr &&
        *path != L'\0') {
        folder = WithForwardSlashes(FromWide(path));
        while (folder->size() > 1 && folder->back() == u'/') folder->pop_back();
    }
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::optional<std::u16string> ShellUserFolders::DocumentsFolder() const {
    return KnownFolder(FOLDERID_Documents);
}

std::u16string ShellUserFolders::ExecutableFolder() const {
    // The path may be longer than MAX_PATH; the buffer grows until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::u16string file = WithForwardSlashes(FromWide(path));
    return file.substr(0, file.rfind(u'/') + 1);
}

std::optional<std::u16string> WindowsRoamingDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::optional<std::u16string> WindowsLocalDataFolder() {
    const auto local = KnownFolder(FOLDERID_LocalAppData);
    if (!local) return std::nullopt;
    const std::u16string folder = *local + u"/vesmar";
    if (!::CreateDirectoryW(ToWide(folder).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return std::nullopt;
    }
    return folder;
}

std::optional<std::u16string> ShellUserFolders::SettingsFile() const {
    const std::optional<std::u16string> roaming = WindowsRoamingDataFolder();
    if (!roaming) return std::nullopt;
    return *roaming + u"/vesmar/vesmar.conf";
}

std::optional<std::u16string> ShellUserFolders::MachineIdentityFile() const {
    const std::optional<std::u16string> local = WindowsLocalDataFolder();
    if (!local) return std::nullopt;
    return *local + u"/machine.ini";
}

}  // namespace vesmar
