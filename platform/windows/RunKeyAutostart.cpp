#include "platform/windows/RunKeyAutostart.h"

#include "platform/TextConversion.h"
#include "platform/windows/WideText.h"

namespace vesmar {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Windows keeps an entry the user turned off on the Startup apps page or in the Task
// Manager: a binary value of the same name whose first byte is odd while it is off.
constexpr wchar_t kStartupApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

Error RegistryError(const char* what, LSTATUS status) {
    return Error{std::string(what) + ": " + ToUtf8(SystemErrorText(static_cast<DWORD>(status)))};
}

}  // namespace

std::u16string RunKeyAutostart::CommandLine(const std::u16string& program) {
    // A path holds no '"' on Windows, so quoting is enough.
    return u"\"" + program + u"\" --minimized";
}

std::optional<std::u16string> RunKeyAutostart::Value() const {
    const std::wstring name = ToWide(m_strValueName);
    DWORD bytes = 0;
    // A value written by hand may be an expandable string; it is read as it stands.
    constexpr DWORD kStrings = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), kStrings, nullptr, nullptr,
                       &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), kStrings, nullptr, value.data(),
                       &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return FromWide(value);
}

bool RunKeyAutostart::IsTurnedOffByTheUser() const {
    BYTE state[12] = {};
    DWORD bytes = sizeof state;
    const LSTATUS status =
        ::RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, ToWide(m_strValueName).c_str(),
                       RRF_RT_REG_BINARY, nullptr, state, &bytes);
    return status == ERROR_SUCCESS && bytes > 0 && (state[0] & 1) != 0;
}

bool RunKeyAutostart::IsEnabled() { return Value().has_value() && !IsTurnedOffByTheUser(); }

Status RunKeyAutostart::Enable(const std::u16string& program) {
    const std::wstring command = ToWide(CommandLine(program));
    const LSTATUS status = ::RegSetKeyValueW(
        HKEY_CURRENT_USER, kRunKey, ToWide(m_strValueName).c_str(), REG_SZ, command.c_str(),
        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return RegistryError("Cannot write the Run key", status);
    // Turning it on here overrides an earlier "off" on the Startup apps page.
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, ToWide(m_strValueName).c_str());
    return {};
}

Status RunKeyAutostart::Disable() {
    const LSTATUS status =
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, ToWide(m_strValueName).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return RegistryError("Cannot remove the value from the Run key", status);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, ToWide(m_strValueName).c_str());
    return {};
}

}  // namespace vesmar
