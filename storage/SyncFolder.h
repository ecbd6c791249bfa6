// The synced folder several machines share (layout: docs/sync.md): PATH/Vesmar/MACHINE/ holds one
// machine's copies of its daily files and its machine.ini, and only that machine writes there.
// Here: the folders' paths, which names in them are days, the machine.ini file, and the choice of
// this machine's folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace vesmar {

inline constexpr std::u16string_view kMachineIniName = u"machine.ini";

// What a name found in a machine folder is.
enum class SyncNameKind {
    kDay,       // a daily file: yy_mm_dd_Caption.log, _Filename.log or _Timeline.log
    kConflict,  // a sync engine's copy of a file it could not reconcile; never read
    kOther,     // machine.ini, a temporary or partial download, anything else; never read
};

// Sorts a file name (without folder). Conflict copies are Syncthing's ".sync-conflict-", Dropbox's
// "conflicted copy" and Nextcloud's "(conflicted copy ...)"; temporaries start with '.' or '~' or
// end with '~', ".part", ".partial", ".tmp" or ".crdownload". Only an exact day name is kDay.
SyncNameKind ClassifySyncName(std::u16string_view name);

// PATH/Vesmar/ with '/' separators and a trailing '/'; syncFolder is the setting's value.
std::u16string SyncMachinesFolder(std::u16string_view syncFolder);

// A host name made safe as one folder name: letters, digits, '-', '_' and '.' kept (outside
// ASCII too), anything else '_', no leading '.', at most 64 units; "machine" when nothing is left.
std::u16string SafeMachineName(std::u16string_view hostName);

// The content of machine.ini: the machine's random id and its folder's name.
struct MachineIdentity {
    std::string id;       // 32 hex digits
    std::u16string name;  // the folder's name under PATH/Vesmar/

    bool operator==(const MachineIdentity&) const = default;
};

// This machine's own machine.ini where the system names none: beside the settings file.
std::optional<std::u16string> MachineIdentityBeside(const std::optional<std::u16string>& settings);

// A new random id of 32 lower-case hex digits.
std::string NewMachineId();

std::string FormatMachineIni(const MachineIdentity& identity);
// Nothing when the text has no valid id.
std::optional<MachineIdentity> ParseMachineIni(std::string_view text);

// Reads the machine.ini at path; nothing when it is missing or not valid.
std::optional<MachineIdentity> ReadMachineIni(IFileSystem& files, const std::u16string& path);

// The outcome of choosing this machine's folder.
struct MachineChoice {
    std::u16string name;    // the folder's name
    std::u16string folder;  // PATH/Vesmar/NAME/ with a trailing '/'
    // Set when the wanted name was another machine's: "the name X is taken by another machine;
    // this machine writes as X-2", to be said once.
    std::u16string note;
};

// Chooses and claims this machine's folder under machinesFolder (PATH/Vesmar/, which must exist):
// wanted, else wanted-2, wanted-3, ... the first whose machine.ini is missing (the folder and its
// machine.ini are then created) or names id. A folder whose machine.ini another id owns is never
// written. Nothing when no folder could be claimed (the folder cannot be written).
std::optional<MachineChoice> ClaimMachineFolder(IFileSystem& files,
                                                const std::u16string& machinesFolder,
                                                std::u16string_view wanted, const std::string& id);

// A machine folder found under PATH/Vesmar/.
struct SyncedMachine {
    std::u16string name;    // the folder's name
    std::u16string folder;  // with a trailing '/'
    std::string id;         // from its machine.ini; empty when it has none that is valid
};

// Every machine folder under machinesFolder, by name; nothing when it cannot be read. Names
// starting with '.' (a sync engine's own folders) are left out.
std::optional<std::vector<SyncedMachine>> ListSyncedMachines(IFileSystem& files,
                                                             const std::u16string& machinesFolder);

}  // namespace vesmar
