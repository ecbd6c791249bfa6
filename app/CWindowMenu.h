// The window's own menu, which stands in for the system menu: Restore, Minimize, Maximize and
// Close, which go to the window as system commands (commandChosen), then the shared command list
// (appcore/Commands.h) as it stands: "Start at login", "Settings…" and About. The menu only
// draws the list's items with their state and runs the one chosen.
#pragma once

#include <QMenu>
#include <QObject>
#include <utility>
#include <vector>

#include "appcore/Commands.h"

namespace vesmar {

// Standard system commands the menu offers besides the command list.
inline constexpr unsigned kMinimizeCommand = 0xF020;
inline constexpr unsigned kMaximizeCommand = 0xF030;
inline constexpr unsigned kCloseCommand = 0xF060;
inline constexpr unsigned kRestoreCommand = 0xF120;

class CWindowMenu : public QObject {
    Q_OBJECT
  public:
    // window and commands must outlive the menu.
    CWindowMenu(QWidget& window, CCommandList& commands);

    // Opens the menu at this point of the screen.
    void Popup(const QPoint& globalPos) { m_menu.popup(globalPos); }

    // Shows the command list's state now (enabled, checked).
    void Refresh();

    QMenu* menu() { return &m_menu; }
    // The item of a command of the list.
    QAction* action(CommandId id) const;
    QAction* startAtLoginAction() const { return action(CommandId::kStartAtLogin); }
    QAction* settingsAction() const { return action(CommandId::kSettings); }

  signals:
    // A system command was chosen.
    void commandChosen(unsigned nID);

  private:
    void AddCommand(const QString& text, unsigned nID);
    void OnAboutToShow();

    QWidget& m_window;
    CCommandList& m_commands;
    QMenu m_menu;
    std::vector<std::pair<CommandId, QAction*>> m_listActions;  // in m_menu
};

}  // namespace vesmar
