/*
 * Builds the window menu: four standard items whose choice is emitted as commandChosen for the
 * window to carry out, then one item per command of the list, which runs the command directly.
 * Every item stores its command number in data(). OnAboutToShow uses those numbers to enable
 * Restore and Maximize from the window's state, then refreshes the list items' state.
 */
#include "app/CWindowMenu.h"

#include <QAction>
#include <QWidget>

namespace vesmar {

CWindowMenu::CWindowMenu(QWidget& window, CCommandList& commands)
    : m_window(window), m_commands(commands) {
    AddCommand(QStringLiteral("&Restore"), kRestoreCommand);
    AddCommand(QStringLiteral("Mi&nimize"), kMinimizeCommand);
    AddCommand(QStringLiteral("Ma&ximize"), kMaximizeCommand);
    m_menu.addSeparator();
    AddCommand(QStringLiteral("&Close"), kCloseCommand);
    m_menu.addSeparator();
    // A command's separatorBefore flag inserts a separator before its item.
    for (const Command& command : m_commands.commands()) {
        if (command.separatorBefore) m_menu.addSeparator();
        QAction* item = m_menu.addAction(QString::fromStdU16String(command.text));
        item->setCheckable(command.checkable);
        const unsigned number = static_cast<unsigned>(command.id);
        item->setData(number);  // its system command, as the window's own items carry theirs
        // Refresh runs after the command so that its effect, such as a toggled check, shows the
        // next time the menu opens.
        connect(item, &QAction::triggered, this, [this, number] {
            m_commands.Run(number);
            Refresh();
        });
        m_listActions.emplace_back(command.id, item);
    }
    Refresh();
    connect(&m_menu, &QMenu::aboutToShow, this, &CWindowMenu::OnAboutToShow);
}

// A linear search through the list's items; it returns nullptr for the standard items and for ids
// with no item.
QAction* CWindowMenu::action(CommandId id) const {
    for (const auto& [itemId, item] : m_listActions) {
        if (itemId == id) return item;
    }
    return nullptr;
}

void CWindowMenu::AddCommand(const QString& text, unsigned nID) {
    QAction* action = m_menu.addAction(text);
    action->setData(nID);
    connect(action, &QAction::triggered, this, [this, nID] { emit commandChosen(nID); });
}

// Only the list's items are touched here; the standard items' enabled state is set in
// OnAboutToShow.
void CWindowMenu::Refresh() {
    for (const auto& [id, item] : m_listActions) {
        const CommandState state = m_commands.State(id);
        item->setEnabled(state.enabled);
        if (item->isCheckable()) item->setChecked(state.checked);
    }
}

// Restore is enabled only while the window is maximised or minimised, and Maximize only while it
// is not maximised; Minimize and Close stay enabled.
void CWindowMenu::OnAboutToShow() {
    for (QAction* action : m_menu.actions()) {
        const unsigned nID = action->data().toUInt();
        if (nID == kRestoreCommand) {
            action->setEnabled(m_window.isMaximized() || m_window.isMinimized());
        }
        if (nID == kMaximizeCommand) action->setEnabled(!m_window.isMaximized());
    }
    Refresh();
}

}  // namespace vesmar
