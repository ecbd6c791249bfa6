// The machines a vesmar-report view over the sync folder covers, found from the options, the
// settings file's [sync] folder and this machine's own machine.ini.
#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/ReportArguments.h"
#include "cli/ReportCommand.h"
#include "report/MachineReport.h"

namespace vesmar {

// The machines a view over the sync folder covers: this machine's own log folder (when it is
// covered and exists) and the other machines' folders.
struct MachineScope {
    bool ownFolder = false;
    std::vector<MachineFolder> others;
    std::vector<std::u16string> names;  // for the title's count and the JSON, in reading order
};

// Finds the machines the options ask for; an exit status and a line on err when it cannot.
std::variant<MachineScope, int> FindMachines(const ReportOptions& options,
                                             const ReportEnvironment& environment,
                                             bool ownLogFolder, std::ostream& err);

}  // namespace vesmar
