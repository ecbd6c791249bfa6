// Records every message instead of showing it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageSink.h"

namespace vesmar {

class FakeMessageSink : public IMessageSink {
  public:
    void ShowMessage(std::u16string_view text) override {
        messages.emplace_back(text);
        if (onShow) onShow(text);
    }

    std::vector<std::u16string> messages;
    // Runs while the "box" is open, as a nested event loop would run other work.
    std::function<void(std::u16string_view)> onShow;
};

}  // namespace vesmar
