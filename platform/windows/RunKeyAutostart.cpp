#include "platform/windows/RunKeyAutostart.h"

#include "platform/TextConversion.h"
#include "platform/windows/WideText.h"

namespace vesmar {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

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
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                       &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr,
                       value.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return FromWide(value);
}

bool RunKeyAutostart::IsEnabled() { return Value().has_value(); }

Status RunKeyAutostart::Enable(const std::u16string& program) {
    const std::wstring command = ToWide(CommandLine(program));
    const LSTATUS status = ::RegSetKeyValueW(
        HKEY_CURRENT_USER, kRunKey, ToWide(m_strValueName).c_str(), REG_SZ, command.c_str(),
        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return RegistryError("Cannot write the Run key", status);
    return {};
}

Status RunKeyAutostart::Disable() {
    const LSTATUS status =
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, ToWide(m_strValueName).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return RegistryError("Cannot remove the value from the Run key", status);
    return {};
}

}  // namespace vesmar
