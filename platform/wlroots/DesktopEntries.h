// The program that a desktop entry starts, for a Wayland app_id that no running process is named
// after: the entry "<app_id>.desktop", or the one whose StartupWMClass is the app_id, and the
// base name of the first word of its Exec. Only the applications folders given are read, so tests
// run on entries of their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesmar {

// The applications folders in the order the XDG base directory rules give them precedence:
// $XDG_DATA_HOME (default ~/.local/share), then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), each with "/applications" appended.
std::vector<std::string> ApplicationFolders(std::string_view dataHome, std::string_view dataDirs,
                                            std::string_view home);

// The base name of the program an Exec value runs. A leading `env` with its options and its
// VAR=value assignments is passed over, so "env LANG=C /usr/bin/foo %U" runs "foo". Empty when
// there is no program.
std::string ExecProgram(std::string_view exec);

// The program of the entry for appId; empty when no visible entry names a program. The entry
// "<appId>.desktop" (or with the app_id in lower case) in the first folder that holds one wins;
// otherwise the first entry, by folder precedence and then by file name, whose StartupWMClass
// equals appId without regard to case. Entries marked Hidden count as absent.
std::string DesktopEntryProgram(const std::vector<std::string>& folders, std::string_view appId);

}  // namespace vesmar
