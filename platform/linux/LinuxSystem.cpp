// ThisSystem() on Linux: the POSIX clocks and files, the XDG folders and autostart, /proc, the
// exit signals through a self-pipe, and the private runtime folder.
#include "platform/SystemServices.h"
#include "platform/TextConversion.h"
#include "platform/linux/ExitSignals.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/PosixUptimeClock.h"
#include "platform/linux/PrivateFolder.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/linux/XdgUserFolders.h"

namespace vesmar {
namespace {

// Adapts the static CExitSignals calls to the IExitSignals interface, keeping the read end of the
// self-pipe that Install returned so that later polls know which descriptor to drain.
class CPipeExitSignals : public IExitSignals {
  public:
    std::optional<int> Install() override {
        m_readFd = CExitSignals::Install();
        return m_readFd;
    }
    std::optional<int> TakePending() override {
        // Before Install, or when Install gave no descriptor, nothing is reported as pending and
        // no pipe is read.
        return m_readFd ? CExitSignals::TakePending(*m_readFd) : std::nullopt;
    }

  private:
    // Empty until Install has returned a descriptor.
    std::optional<int> m_readFd;
};

class CLinuxSystem : public ISystemServices {
  public:
    const IClock& Clock() override { return m_clock; }
    const IUptimeClock& UptimeClock() override { return m_uptime; }
    IFileSystem& Files() override { return m_files; }
    const IUserFolders& Folders() override { return m_folders; }
    IProcessInfo& Processes() override { return m_processes; }
    IAutostart& Autostart() override { return m_autostart; }
    IExitSignals& ExitSignals() override { return m_exitSignals; }
    // Fails with the runtime folder's own error when the folder cannot be had; otherwise converts
    // its UTF-8 path and passes its note along.
    Result<InstanceFolder> SingleInstanceFolder() override {
        const PrivateFolder folder = UserRuntimeFolder();
        if (!folder.ok()) return Error{folder.error};
        return InstanceFolder{FromUtf8(folder.path), folder.note};
    }

  private:
    PosixClock m_clock;
    PosixUptimeClock m_uptime;
    PosixFileSystem m_files;
    XdgUserFolders m_folders;
    ProcProcessInfo m_processes;
    XdgAutostart m_autostart;
    CPipeExitSignals m_exitSignals;
};

}  // namespace

ISystemServices& ThisSystem() {
    // A function-local static is built on the first call and returned on every later one, so all
    // callers share one set of services and one exit-signal pipe.
    static CLinuxSystem system;
    return system;
}

}  // namespace vesmar
