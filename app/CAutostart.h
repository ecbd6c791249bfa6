// Start at login through the XDG autostart convention: a desktop entry in
// $XDG_CONFIG_HOME/autostart that starts the program minimised. The file itself is the setting,
// so one made or removed by hand counts just the same.
#pragma once

#include <QString>

namespace vesmar {

class CAutostart {
  public:
    // $XDG_CONFIG_HOME/autostart/vesmar.desktop; ~/.config when the variable is unset, empty or
    // not an absolute path.
    static QString EntryPath();

    // True when the entry exists.
    static bool IsEnabled();

    // Writes the entry (and its folder), starting program with --minimized. Returns what went
    // wrong, or the empty text.
    static QString Enable(const QString& program);

    // Removes the entry; one that is not there is fine. Returns what went wrong, or the empty
    // text.
    static QString Disable();

    // The entry's whole text.
    static QString EntryText(const QString& program);

    // program as one argument of an Exec key: quoted, with the characters that the desktop entry
    // format reserves inside quotes escaped.
    static QString QuoteExecArgument(const QString& program);
};

}  // namespace vesmar
