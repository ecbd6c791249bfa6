// Start at login through the XDG autostart convention: a desktop entry in
// $XDG_CONFIG_HOME/autostart that starts the program minimised. The file itself is the setting,
// so one made or removed by hand counts just the same.
#pragma once

#include <string>

#include "platform/SystemServices.h"

namespace vesmar {

class XdgAutostart : public IAutostart {
  public:
    // True when the entry exists.
    bool IsEnabled() override;

    // Writes the entry (and its folder), starting program with --minimized. The entry is
    // written beside its place and renamed over it (ReplaceFileNoFollow), so a link planted there
    // is replaced, never followed.
    Status Enable(const std::u16string& program) override;

    // Removes the entry; one that is not there is fine.
    Status Disable() override;

    // $XDG_CONFIG_HOME/autostart/vesmar.desktop; ~/.config when the variable is unset, empty or
    // not an absolute path.
    static std::string EntryPath();

    // The entry's whole text.
    static std::string EntryText(const std::string& program);

    // program as one argument of an Exec key: quoted, with the characters that the desktop entry
    // format reserves inside quotes escaped.
    static std::string QuoteExecArgument(const std::string& program);
};

}  // namespace vesmar
