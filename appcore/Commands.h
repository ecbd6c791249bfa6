// The commands a window offers besides its views: the items of the window menu (and of a tray
// menu), each with its text, its state (enabled, checked) and what it does. Both programs draw
// this one list: the Qt window menu and the Windows system menu only show the items and run the
// one chosen. A new command is one entry here plus, where it needs the toolkit (a dialog), one
// hook per front end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/SystemServices.h"

namespace vesmar {

// A command's number, as a system command: the low four bits are free for the menu's use, and
// all stay below the system's own (0xF000).
enum class CommandId : unsigned {
    kAbout = 0x0010,
    kStartAtLogin = 0x0020,
    kSettings = 0x0030,
};

// The command a system command number names, ignoring its low four bits.
inline constexpr unsigned CommandNumber(unsigned systemCommand) { return systemCommand & 0xFFF0; }

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

struct Command {
    CommandId id;
    std::u16string text;  // '&' marks the access key
    bool separatorBefore = false;
    bool checkable = false;
};

// What the front end does for the commands that need its toolkit. An empty hook leaves its
// command out (About) or off (Settings).
struct CommandHooks {
    std::function<void()> showAbout;
    std::function<void()> showSettings;
};

class CCommandList {
  public:
    // autostart (may be null: "Start at login" does nothing) and messages must outlive the list.
    // program is the executable that autostart is to start.
    CCommandList(IAutostart* autostart, std::u16string program, IMessageSink& messages,
                 CommandHooks hooks);

    // The items in the order they are shown.
    const std::vector<Command>& commands() const { return m_commands; }

    // The state now: "Start at login" asks the autostart entry each time, since it may have
    // been made or removed by hand since the menu was last open.
    CommandState State(CommandId id) const;

    // Settings… is on only while there is a settings file to edit.
    void SetSettingsAvailable(bool available) { m_bSettingsAvailable = available; }

    // Runs the command with this system command number (low four bits ignored); false when it is
    // none of the list's or is off. A failure the user must know of is shown in a box.
    bool Run(unsigned systemCommand);

  private:
    void ToggleStartAtLogin();

    IAutostart* m_pAutostart;
    std::u16string m_strProgram;
    IMessageSink& m_messages;
    CommandHooks m_hooks;
    bool m_bSettingsAvailable = false;
    std::vector<Command> m_commands;
};

}  // namespace vesmar
