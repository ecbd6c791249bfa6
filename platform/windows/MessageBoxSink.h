// Storage's messages on Windows: each text in a modal message box over the program's window,
// which returns when the user has acknowledged it.
#pragma once

#include <windows.h>

#include "platform/MessageSink.h"

namespace vesmar {

class MessageBoxSink : public IMessageSink {
  public:
    // owner may be null (a box of its own in the taskbar) and may be set later.
    explicit MessageBoxSink(HWND owner = nullptr) : m_owner(owner) {}
    void SetOwner(HWND owner) { m_owner = owner; }

    void ShowMessage(std::u16string_view text) override;

  private:
    HWND m_owner;
};

}  // namespace vesmar
