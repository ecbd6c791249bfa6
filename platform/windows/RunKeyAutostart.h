// Start at login on Windows: a value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run
// that starts the program minimised. The value itself is the setting, so one made or removed by
// hand counts just the same; so does the user turning it off on the Startup apps page (or in the
// Task Manager), which Windows records beside it under Explorer\StartupApproved\Run.
#pragma once

#include <string>

#include "platform/SystemServices.h"

namespace vesmar {

class RunKeyAutostart : public IAutostart {
  public:
    // valueName is the name of the value under the Run key; tests pass their own.
    explicit RunKeyAutostart(std::u16string valueName = u"Vesmar")
        : m_strValueName(std::move(valueName)) {}

    // True when the value exists and the user has not turned it off.
    bool IsEnabled() override;
    // Writes "\"<program>\" --minimized", and takes back an earlier "off" of the user's.
    Status Enable(const std::u16string& program) override;
    // Removes the value (and the record of its being off); one that is not there is fine.
    Status Disable() override;

    // The value's command line for program.
    static std::u16string CommandLine(const std::u16string& program);
    // The value as it is now, or nothing when it is missing.
    std::optional<std::u16string> Value() const;

  private:
    bool IsTurnedOffByTheUser() const;

    std::u16string m_strValueName;
};

}  // namespace vesmar
