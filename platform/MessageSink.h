// Where storage tells the user about a failure. The program shows each text in a modal message
// box; tests record the texts; the command-line report prints them to standard error.
#pragma once

#include <string_view>

namespace vesmar {

class IMessageSink {
  public:
    virtual ~IMessageSink() = default;

    // Shows text and returns when the user has acknowledged it. May run a nested event loop.
    virtual void ShowMessage(std::u16string_view text) = 0;
};

}  // namespace vesmar
