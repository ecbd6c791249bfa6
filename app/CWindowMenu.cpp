#include "app/CWindowMenu.h"

#include <QAction>
#include <QWidget>

#include "app/Resources.h"

namespace vesmar {

CWindowMenu::CWindowMenu(QWidget& window, AutostartHooks autostart, IMessageSink& messages)
    : m_window(window), m_autostart(std::move(autostart)), m_messages(messages) {
    AddCommand(QStringLiteral("&Restore"), kRestoreCommand);
    AddCommand(QStringLiteral("Mi&nimize"), kMinimizeCommand);
    AddCommand(QStringLiteral("Ma&ximize"), kMaximizeCommand);
    m_menu.addSeparator();
    AddCommand(QStringLiteral("&Close"), kCloseCommand);
    m_menu.addSeparator();
    m_pStartAtLogin = m_menu.addAction(QStringLiteral("Start at &login"));
    m_pStartAtLogin->setCheckable(true);
    m_pStartAtLogin->setChecked(AutostartEnabled());
    connect(m_pStartAtLogin, &QAction::triggered, this, &CWindowMenu::OnStartAtLogin);
    connect(&m_menu, &QMenu::aboutToShow, this, &CWindowMenu::OnAboutToShow);
}

void CWindowMenu::AddAboutItem() {
    const QString about = LoadResourceString(kAboutBoxStringId);
    if (about.isEmpty()) return;
    m_menu.addSeparator();
    AddCommand(about, kAboutCommand);
}

void CWindowMenu::AddCommand(const QString& text, unsigned nID) {
    QAction* action = m_menu.addAction(text);
    action->setData(nID);
    connect(action, &QAction::triggered, this, [this, nID] { emit commandChosen(nID); });
}

void CWindowMenu::OnAboutToShow() {
    for (QAction* action : m_menu.actions()) {
        const unsigned nID = action->data().toUInt();
        if (nID == kRestoreCommand) {
            action->setEnabled(m_window.isMaximized() || m_window.isMinimized());
        }
        if (nID == kMaximizeCommand) action->setEnabled(!m_window.isMaximized());
    }
    // The entry may have been made or removed by hand since the menu was last open.
    m_pStartAtLogin->setChecked(AutostartEnabled());
}

bool CWindowMenu::AutostartEnabled() const {
    return m_autostart.isEnabled && m_autostart.isEnabled();
}

void CWindowMenu::OnStartAtLogin(bool bOn) {
    const QString failure = m_autostart.set ? m_autostart.set(bOn) : QString();
    if (!failure.isEmpty()) m_messages.ShowMessage(failure.toStdU16String());
    m_pStartAtLogin->setChecked(AutostartEnabled());
}

}  // namespace vesmar
