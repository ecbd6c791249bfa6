// Where the Windows program's messages go, since vesmar.exe has no terminal: into vesmar.log
// beside the settings file, and warnings also into the note under the main window, as the Qt
// program shows what the user should know.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "platform/Logger.h"
#include "platform/TextConversion.h"

namespace vesmar {

class CWinLogger : public ILogger {
  public:
    // file may be null (no settings folder): then only the note. It must outlive the logger.
    explicit CWinLogger(ILogger* file) : m_pFile(file) {}

    // Once the window exists: where warnings are shown.
    void ShowIn(std::function<void(std::u16string_view)> note) { m_note = std::move(note); }

    void Log(LogLevel level, std::string_view text) override {
        if (m_pFile) m_pFile->Log(level, text);
        if (level == LogLevel::kWarning && m_note) m_note(FromUtf8(text));
    }

  private:
    ILogger* m_pFile;
    std::function<void(std::u16string_view)> m_note;
};

}  // namespace vesmar
