#include "appcore/SaveMessageFilter.h"

namespace vesmar {

void CSaveMessageFilter::ShowMessage(std::u16string_view text) {
    ++m_nMessages;
    if (m_bQuiet || (m_displayLost && m_displayLost())) {
        m_logged(text);
        return;
    }
    if (m_origin == SaveOrigin::kCheckpoint && text == m_lastShown) {
        m_logged(text);
        return;
    }
    m_lastShown = text;
    m_shown.ShowMessage(text);
}

bool CSaveMessageFilter::RunSave(SaveOrigin origin, const std::function<bool()>& save) {
    // A box of an outer save may be open, and the save asked for inside it may not run; the
    // outer one's state comes back afterwards either way.
    const SaveOrigin outerOrigin = m_origin;
    const int outerMessages = m_nMessages;
    m_origin = origin;
    m_nMessages = 0;
    const bool saved = save();
    if (saved && m_nMessages == 0) m_lastShown.clear();
    m_origin = outerOrigin;
    m_nMessages = outerMessages + m_nMessages;
    return saved;
}

}  // namespace vesmar
