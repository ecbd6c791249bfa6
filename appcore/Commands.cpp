/*
 * Holds the window menu's commands in display order, reports each one's state, and runs the one a
 * system command names. The constructor fixes the list and adds About only when its hook is set.
 * Run finds an entry by number, refuses it when State says it is off, and then calls the autostart
 * toggle or a front-end hook.
 */
#include "appcore/Commands.h"

#include <utility>

#include "platform/TextConversion.h"

namespace vesmar {

CCommandList::CCommandList(IAutostart* autostart, std::u16string program, IMessageSink& messages,
                           CommandHooks hooks)
    : m_pAutostart(autostart),
      m_strProgram(std::move(program)),
      m_messages(messages),
      m_hooks(std::move(hooks)) {
    m_commands.push_back({CommandId::kStartAtLogin, u"Start at &login", false, true});
    m_commands.push_back({CommandId::kSettings, u"&Settings…", false, false});
    if (m_hooks.showAbout)
        m_commands.push_back({CommandId::kAbout, u"&About Vesmar...", true, false});
}

CommandState CCommandList::State(CommandId id) const {
    switch (id) {
        case CommandId::kStartAtLogin:
            // With no autostart the item stays enabled but unchecked, and running it does nothing.
            return {true, m_pAutostart != nullptr && m_pAutostart->IsEnabled()};
        case CommandId::kSettings:
            return {m_bSettingsAvailable && static_cast<bool>(m_hooks.showSettings), false};
        case CommandId::kAbout:
            return {static_cast<bool>(m_hooks.showAbout), false};
    }
    // Reached only for a value outside the three enumerators.
    return {false, false};
}

bool CCommandList::Run(unsigned systemCommand) {
    const unsigned number = CommandNumber(systemCommand);
    for (const Command& command : m_commands) {
        if (static_cast<unsigned>(command.id) != number) continue;
        // A matched but disabled command ends the search with false.
        if (!State(command.id).enabled) return false;
        switch (command.id) {
            case CommandId::kStartAtLogin:
                ToggleStartAtLogin();
                break;
            case CommandId::kSettings:
                m_hooks.showSettings();
                break;
            case CommandId::kAbout:
                m_hooks.showAbout();
                break;
        }
        return true;
    }
    return false;
}

void CCommandList::ToggleStartAtLogin() {
    if (m_pAutostart == nullptr) return;
    const Status done =
        m_pAutostart->IsEnabled() ? m_pAutostart->Disable() : m_pAutostart->Enable(m_strProgram);
    if (!done) m_messages.ShowMessage(FromUtf8(done.error().message));
}

}  // namespace vesmar
