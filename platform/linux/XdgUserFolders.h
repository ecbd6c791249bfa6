// IUserFolders on Linux: the XDG documents directory (xdg-user-dirs) and the folder of the
// running executable (/proc/self/exe).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/UserFolders.h"

namespace vesmar {

class XdgUserFolders : public IUserFolders {
  public:
    // XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs when
    // unset), else $HOME/Documents; nothing without a HOME.
    std::optional<std::u16string> DocumentsFolder() const override;

    // Empty when /proc/self/exe cannot be read, so that the log folder becomes Log/ relative
    // to the working folder.
    std::u16string ExecutableFolder() const override;
};

// The documents folder that the text of a user-dirs.dirs file names, with "$HOME" at its start
// replaced by home and no trailing '/'; nothing when no valid XDG_DOCUMENTS_DIR line is found.
// Like xdg-user-dirs, the last valid line wins, values are "$HOME", "$HOME/..." or an absolute
// path in double quotes, and a backslash takes the next character literally.
std::optional<std::string> ParseXdgDocumentsDir(std::string_view fileText, std::string_view home);

}  // namespace vesmar
