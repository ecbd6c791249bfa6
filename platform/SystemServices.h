// The services of the system the program runs on, chosen in one place: ThisSystem() is defined
// once per system (platform/linux/ today), and the program and vesmar-report take every system
// service from it. Tests hand the parts they need fakes instead.
#pragma once

#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Result.h"
#include "platform/UptimeClock.h"
#include "platform/UserFolders.h"
#include "platform/WindowSystem.h"

namespace vesmar {

// Starting the program when the user logs in, minimised. The system's own setting is the
// truth: one made or removed by hand counts just the same.
class IAutostart {
  public:
    virtual ~IAutostart() = default;

    virtual bool IsEnabled() = 0;
    // Starts program (the running executable's path) at login with --minimized.
    virtual Status Enable(const std::u16string& program) = 0;
    // A setting that is not there is fine.
    virtual Status Disable() = 0;
};

// Requests from outside to end the program (on Linux SIGTERM, SIGINT and SIGHUP), handed to the
// event loop so the program saves and quits between ticks rather than dying inside one.
class IExitSignals {
  public:
    virtual ~IExitSignals() = default;

    // Starts catching them, once per process, and returns the descriptor the event loop watches:
    // it becomes readable while a request waits. Nothing when they cannot be caught; they then
    // end the program the default way.
    virtual std::optional<int> Install() = 0;
    // Takes one waiting request (its signal number), or nothing when none waits.
    virtual std::optional<int> TakePending() = 0;
};

// Where the single-instance lock and socket live: a folder only this user may enter.
struct InstanceFolder {
    std::u16string path;
    // Why another folder than the session's own was taken, for a verbose run; empty when not.
    std::string note;
};

class ISystemServices {
  public:
    virtual ~ISystemServices() = default;

    virtual const IClock& Clock() = 0;
    virtual const IUptimeClock& UptimeClock() = 0;
    virtual IFileSystem& Files() = 0;
    virtual const IUserFolders& Folders() = 0;
    virtual IProcessInfo& Processes() = 0;
    virtual IAutostart& Autostart() = 0;
    virtual IExitSignals& ExitSignals() = 0;
    // The folder of the single-instance lock and socket; an error says why there is none.
    virtual Result<InstanceFolder> SingleInstanceFolder() = 0;
};

// The services of this system; lives as long as the process.
ISystemServices& ThisSystem();

}  // namespace vesmar
