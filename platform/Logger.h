// Where the platform layer says what the user may want to know but need not answer: a desktop
// that has ended, a message from it that is not understood. Handed in by whoever assembles the
// program, so backends never write to the terminal themselves and tests can read what was said.
#pragma once

#include <string_view>

namespace vesmar {

enum class LogLevel {
    kInfo,     // shown only when asked for (--verbose)
    kWarning,  // always shown
};

class ILogger {
  public:
    virtual ~ILogger() = default;

    // One line of text, without the program's name or a newline.
    virtual void Log(LogLevel level, std::string_view text) = 0;

    void Warn(std::string_view text) { Log(LogLevel::kWarning, text); }
    void Info(std::string_view text) { Log(LogLevel::kInfo, text); }
};

// Standard error, each line as "vesmar: TEXT"; kInfo lines only when verbose.
class CStderrLogger : public ILogger {
  public:
    explicit CStderrLogger(bool verbose = false) : m_verbose(verbose) {}
    void Log(LogLevel level, std::string_view text) override;

  private:
    bool m_verbose;
};

// The program's standard-error logger, quiet about kInfo: what a backend uses when nobody
// handed it another.
ILogger& StderrLogger();

}  // namespace vesmar
