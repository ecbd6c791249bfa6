// ThisSystem() on Windows: the system clock and time zone, files opened without sharing, the
// shell's folders, the Run key, process images by handle, the console's exit requests, and the
// local application data folder for the single instance.
#include "platform/SystemServices.h"
#include "platform/windows/ConsoleExitSignals.h"
#include "platform/windows/RunKeyAutostart.h"
#include "platform/windows/ShellFolders.h"
#include "platform/windows/WindowsClock.h"
#include "platform/windows/WindowsFileSystem.h"
#include "platform/windows/WindowsProcessInfo.h"
#include "platform/windows/WindowsUptimeClock.h"

namespace vesmar {
namespace {

class CWindowsSystem : public ISystemServices {
  public:
    const IClock& Clock() override { return m_clock; }
    const IUptimeClock& UptimeClock() override { return m_uptime; }
    IFileSystem& Files() override { return m_files; }
    const IUserFolders& Folders() override { return m_folders; }
    IProcessInfo& Processes() override { return m_processes; }
    IAutostart& Autostart() override { return m_autostart; }
    IExitSignals& ExitSignals() override { return m_exitSignals; }
    // The single instance itself is a named mutex (WindowsInstance.h); this folder is where the
    // program keeps what belongs to this machine only.
    Result<InstanceFolder> SingleInstanceFolder() override {
        if (auto folder = WindowsLocalDataFolder()) return InstanceFolder{*folder, {}};
        return Error{"The local application data folder cannot be found or created"};
    }

  private:
    WindowsClock m_clock;
    WindowsUptimeClock m_uptime;
    WindowsFileSystem m_files;
    ShellUserFolders m_folders;
    WindowsProcessInfo m_processes;
    RunKeyAutostart m_autostart;
    ConsoleExitSignals m_exitSignals;
};

}  // namespace

ISystemServices& ThisSystem() {
    static CWindowsSystem system;
    return system;
}

}  // namespace vesmar
