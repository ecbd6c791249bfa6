// The window's own menu, which stands in for the system menu: Restore, Minimize, Maximize,
// Close, "Start at login" and, at the end, About. Commands go to the window as system commands
// (commandChosen); "Start at login" is the menu's own item. Items added later (Settings, Pause,
// Forget) belong here too.
#pragma once

#include <QMenu>
#include <QObject>

#include "app/CVesmarServices.h"

namespace vesmar {

// The About item's system command; the low four bits are free for the menu's use.
inline constexpr unsigned kAboutCommand = 0x0010;
// Standard system commands the menu offers besides About.
inline constexpr unsigned kMinimizeCommand = 0xF020;
inline constexpr unsigned kMaximizeCommand = 0xF030;
inline constexpr unsigned kCloseCommand = 0xF060;
inline constexpr unsigned kRestoreCommand = 0xF120;

class CWindowMenu : public QObject {
    Q_OBJECT
  public:
    // window and messages must outlive the menu. Without autostart hooks the item stays off.
    CWindowMenu(QWidget& window, AutostartHooks autostart, IMessageSink& messages);

    // Appends a separator and the About item, unless the About text (string 101) is empty.
    void AddAboutItem();

    // Opens the menu at this point of the screen.
    void Popup(const QPoint& globalPos) { m_menu.popup(globalPos); }

    QMenu* menu() { return &m_menu; }
    QAction* startAtLoginAction() const { return m_pStartAtLogin; }

  signals:
    // A system command was chosen.
    void commandChosen(unsigned nID);

  private:
    void AddCommand(const QString& text, unsigned nID);
    void OnAboutToShow();
    bool AutostartEnabled() const;
    // Writes or removes the autostart entry; a failure is told to the user.
    void OnStartAtLogin(bool bOn);

    QWidget& m_window;
    AutostartHooks m_autostart;
    IMessageSink& m_messages;
    QMenu m_menu;
    QAction* m_pStartAtLogin = nullptr;  // in m_menu
};

}  // namespace vesmar
