// Start at login on Windows: a value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run
// that starts the program minimised. The value itself is the setting, so one made or removed by
// hand (or by the Startup apps page) counts just the same.
#pragma once

#include <string>

#include "platform/SystemServices.h"

namespace vesmar {

class RunKeyAutostart : public IAutostart {
  public:
    // valueName is the name of the value under the Run key; tests pass their own.
    explicit RunKeyAutostart(std::u16string valueName = u"Vesmar")
        : m_strValueName(std::move(valueName)) {}

    // True when the value exists.
    bool IsEnabled() override;
    // Writes "\"<program>\" --minimized".
    Status Enable(const std::u16string& program) override;
    // Removes the value; one that is not there is fine.
    Status Disable() override;

    // The value's command line for program.
    static std::u16string CommandLine(const std::u16string& program);
    // The value as it is now, or nothing when it is missing.
    std::optional<std::u16string> Value() const;

  private:
    std::u16string m_strValueName;
};

}  // namespace vesmar
