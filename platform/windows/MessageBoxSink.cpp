#include "platform/windows/MessageBoxSink.h"

#include "platform/windows/WideText.h"

namespace vesmar {

void MessageBoxSink::ShowMessage(std::u16string_view text) {
    ::MessageBoxW(m_owner, ToWide(text).c_str(), L"Vesmar",
                  MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace vesmar
