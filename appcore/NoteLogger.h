// Where the programs' messages go: to a log (standard error on Linux, vesmar.log on Windows,
// whose vesmar.exe has no terminal), and warnings also into the note under the main window, so
// that what the user should know is seen where they look.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "platform/Logger.h"
#include "platform/TextConversion.h"

namespace vesmar {

class CNoteLogger : public ILogger {
  public:
    // log may be null (no settings folder on Windows): then only the note. It must outlive the
    // logger.
    explicit CNoteLogger(ILogger* log) : m_pLog(log) {}

    // Once the window exists: where warnings are shown.
    void ShowIn(std::function<void(std::u16string_view)> note) { m_note = std::move(note); }

    void Log(LogLevel level, std::string_view text) override {
        if (m_pLog) m_pLog->Log(level, text);
        if (level == LogLevel::kWarning && m_note) m_note(FromUtf8(text));
    }

  private:
    ILogger* m_pLog;
    std::function<void(std::u16string_view)> m_note;
};

}  // namespace vesmar
