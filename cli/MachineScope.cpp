/*
 * Works out which machines a report over the sync folder reads, and in what order. FindMachines
 * gets the sync folder from the settings file, which --sync-folder overrides, and gets this
 * machine's id from its identity file. It then lists the folder's machines and builds a
 * MachineScope: this machine's own log folder first, then the other machines wanted. It fails with
 * an exit status if a --machine name matched nothing. Last, it names each machine's sync-conflict
 * copies on err.
 */
#include "cli/MachineScope.h"

#include <algorithm>

#include "appcore/SettingsFile.h"
#include "cli/ReportStreams.h"
#include "platform/TextConversion.h"
#include "storage/SyncFolder.h"

namespace vesmar {

std::variant<MachineScope, int> FindMachines(const ReportOptions& options,
                                             const ReportEnvironment& environment,
                                             bool ownLogFolder, std::ostream& err) {
    std::u16string syncFolder;
    std::string ownId;
    if (environment.settingsPath) {
        StreamMessageSink messages(err);
        const SettingsRead read = LoadSettings(environment.files, *environment.settingsPath);
        for (const std::u16string& message : read.messages) messages.ShowMessage(message);
        syncFolder = read.settings.syncFolder;
    }
    if (environment.identityPath) {
        if (const auto identity = ReadMachineIni(environment.files, *environment.identityPath))
            ownId = identity->id;
    }
    // The command-line folder replaces whatever the settings file gave, even a non-empty one.
    if (options.syncFolder) syncFolder = FromUtf8(*options.syncFolder);
    if (syncFolder.empty()) {
        err << kProgram << "no sync folder: give --sync-folder or set [sync] folder\n";
        return kReportUsageError;
    }
    const std::u16string machinesFolder = SyncMachinesFolder(syncFolder);
    const auto machines = ListSyncedMachines(environment.files, machinesFolder);
    if (!machines) {
        err << kProgram << "sync folder " << ToUtf8(machinesFolder) << " cannot be read\n";
        return kReportNoLogFolder;
    }

    MachineScope scope;
    // Kept when the id is unknown or matches no synced machine, so `--machine "this machine"` then
    // selects the own log folder.
    std::u16string ownName = u"this machine";
    for (const SyncedMachine& machine : *machines) {
        if (!ownId.empty() && machine.id == ownId) ownName = machine.name;
    }
    // With neither --all-machines nor --machine, no name is wanted and the scope ends up empty.
    const auto wanted = [&](const std::u16string& name) {
        if (options.allMachines) return true;
        return std::find(options.machines.begin(), options.machines.end(), ToUtf8(name)) !=
               options.machines.end();
    };
    // Listed first, so names begins with this machine's name whenever its own folder is covered.
    if (ownLogFolder && wanted(ownName)) {
        scope.ownFolder = true;
        scope.names.push_back(ownName);
    }
    for (const SyncedMachine& machine : *machines) {
        // This machine's copy lags behind its own log folder, which is read instead.
        if (!ownId.empty() && machine.id == ownId) continue;
        if (!wanted(machine.name)) continue;
        scope.others.push_back({machine.name, machine.folder});
        scope.names.push_back(machine.name);
    }
    // Every requested name must have landed in names. When ownLogFolder is false, naming this
    // machine fails here, because its synced copy was skipped above.
    for (const std::string& name : options.machines) {
        if (std::find(scope.names.begin(), scope.names.end(), FromUtf8(name)) ==
            scope.names.end()) {
            err << kProgram << "no machine '" << name << "' in " << ToUtf8(machinesFolder) << "\n";
            return kReportUsageError;
        }
    }

    // What a sync engine left beside the days is never read; it is named, once each.
    for (const SyncedMachine& machine : *machines) {
        // A machine folder that cannot be listed is passed over without a message.
        const auto entries = environment.files.ListFolder(machine.folder);
        if (!entries) continue;
        std::vector<std::u16string> conflicts;
        for (const FolderEntry& entry : *entries) {
            if (ClassifySyncName(entry.name) == SyncNameKind::kConflict)
                conflicts.push_back(entry.name);
        }
        // Sorted so the messages come out in a stable order, whatever order ListFolder returns.
        std::sort(conflicts.begin(), conflicts.end());
        for (const std::u16string& name : conflicts) {
            err << kProgram
                << "not read, a sync engine's conflict copy: " << ToUtf8(machine.folder + name)
                << "\n";
        }
    }
    return scope;
}

}  // namespace vesmar
