// What vesmar-report writes on standard error: its own prefix, and the storage layer's messages
// as lines, the report going on after them as the window's does after its message box.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/MessageSink.h"
#include "platform/TextConversion.h"

namespace vesmar {

inline constexpr std::string_view kProgram = "vesmar-report: ";

class StreamMessageSink : public IMessageSink {
  public:
    explicit StreamMessageSink(std::ostream& err) : m_err(err) {}

    void ShowMessage(std::u16string_view text) override {
        std::string line = ToUtf8(text);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        m_err << kProgram << line << "\n";
    }

  private:
    std::ostream& m_err;
};

}  // namespace vesmar
