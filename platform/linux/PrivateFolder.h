// Folders for the lock, the socket and the KWin script, checked against a neighbour who could
// have planted a link or a file there: a folder is used only when it is a real directory (not a
// link), owned by the user, with mode 0700. When the runtime folder the session names is not,
// a private one is made under the user's own cache folder instead.
#pragma once

#include <string>

namespace vesmar {

// A folder to use, or why there is none.
struct PrivateFolder {
    std::string path;   // absolute; empty when error is set
    std::string note;   // why another folder than $XDG_RUNTIME_DIR was taken (for --verbose)
    std::string error;  // why no folder could be had

    bool ok() const { return !path.empty(); }
};

// True when path is a directory, not a symbolic link, owned by the effective user, with no
// permission for the group or others. Otherwise false with why set.
bool IsPrivateFolder(const std::string& path, std::string& why);

// The user's cache folder: $XDG_CACHE_HOME when absolute, else $HOME/.cache (the home from the
// password database when HOME is unset or relative); empty when there is no home at all.
std::string UserCacheFolder();

// The folder of the single-instance lock and socket, the same on every start of this user on
// this machine: runtimeDir ($XDG_RUNTIME_DIR) when it is private, else
// <cacheFolder>/vesmar/runtime-<host name>, made (mode 0700) and checked the same way.
PrivateFolder ChooseRuntimeFolder(const std::string& runtimeDir, const std::string& cacheFolder);
// The same for this process's environment.
PrivateFolder UserRuntimeFolder();

// A new, empty folder of this process alone (mkdtemp: mode 0700, a random name starting with
// prefix) in runtimeDir when it is private, else in <cacheFolder>/vesmar. The caller removes it.
PrivateFolder MakeTemporaryPrivateFolder(const std::string& runtimeDir,
                                         const std::string& cacheFolder, const std::string& prefix);

}  // namespace vesmar
