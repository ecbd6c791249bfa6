// vesmar-report as a function over the platform services, so that tests run the same code as
// the program: reads the arguments, the daily log files, and writes the report.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "appcore/CommandLine.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

namespace vesmar {

inline constexpr int kReportOk = 0;
inline constexpr int kReportNoLogFolder = 1;
inline constexpr int kReportUsageError = kCommandLineUsageStatus;
// The timeline file could not be read or is not a timeline file.
inline constexpr int kReportUnreadable = 3;

// What the command reads the world through. Everything must outlive the call.
struct ReportEnvironment {
    const IClock& clock;
    IFileSystem& files;
    const IUserFolders& folders;
    // True when the folder (given with its trailing '/') exists.
    std::function<bool(const std::u16string&)> folderExists;
    // The settings file (vesmar.conf), for its [sync] folder; none: no sync folder unless
    // --sync-folder names one. This machine's own machine.ini, whose id tells its folder.
    std::optional<std::u16string> settingsPath = std::nullopt;
    std::optional<std::u16string> identityPath = std::nullopt;
};

// Runs the command on the arguments after the program name; the report goes to out, errors and
// the storage messages to err. Returns the exit status: kReportOk, kReportNoLogFolder,
// kReportUsageError or kReportUnreadable. Creates no folder and writes no file.
int RunReport(std::span<const std::string_view> arguments, const ReportEnvironment& environment,
              std::ostream& out, std::ostream& err);

// The instant of 12:00 local time on date (only year, month and day are read); nothing when that
// instant cannot be converted.
std::optional<TimeValue> LocalNoon(const LocalTime& date, const IClock& clock);

}  // namespace vesmar
