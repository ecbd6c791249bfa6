// The desktop seen through KWin (Plasma 5.27 and 6, Wayland): a script loaded into KWin calls
// this object on the session bus whenever the active window or its caption changes, and a tick
// reads what the last call said, with no request of its own. Calls with another run's token,
// or from anyone but KWin, are ignored. X11 windows without a process id get one through the
// X-Resource extension of XWayland's display.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/DesktopBackend.h"
#include "platform/kde/KWinReport.h"
#include "platform/kde/KWinScripting.h"

namespace vesmar {

// Where the script calls; see docs/architecture.md.
inline constexpr char kVesmarBusName[] = "io.github.vesmar.Vesmar";
inline constexpr char kKWinReceiverPath[] = "/io/github/vesmar/Vesmar/KWinScript";
inline constexpr char kKWinReceiverInterface[] = "io.github.vesmar.KWinScript";
// The plugin name the script is loaded under; one per session, so a copy left by a crashed run
// is found again.
inline constexpr char kKWinPluginName[] = "vesmar-active-window";

class KWinWindowSystem : public QObject, public IDesktopBackend, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.vesmar.KWinScript")

  public:
    struct Options {
        // The session's runtime folder ($XDG_RUNTIME_DIR). The script KWin loads goes into a
        // folder made for this run inside it when it is private (a real folder of the user's,
        // mode 0700), else inside the user's cache folder.
        QString scriptFolder;
        // The process of an X11 window from its X server (XWayland); nothing when unknown.
        std::function<std::optional<ProcessId>(std::uint32_t)> x11Process;
        int loadWaitMs = 3000;
        // How long Start waits for the script's first report.
        int firstReportWaitMs = 5000;
    };

    KWinWindowSystem(QDBusConnection bus, Options options);
    // Unloads the script and removes its file and folder.
    ~KWinWindowSystem() override;
    KWinWindowSystem(const KWinWindowSystem&) = delete;
    KWinWindowSystem& operator=(const KWinWindowSystem&) = delete;

    // Claims the bus name, writes the script, starts it in KWin and waits for its first report
    // (it reports at once; KWin drops a script that fails without a word). False with why set
    // when KWin is not there, refuses, or the script never reports.
    bool Start(std::string& why);

    WindowId ForegroundWindow() override { return m_active.window; }
    WindowId Owner(WindowId) override { return 0; }
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
    std::string Name() const override { return "kwin"; }
    // KWin left the bus (or was replaced), or the bus itself is gone.
    bool connectionLost() const override;

    // For tests and diagnostics.
    const QString& token() const { return m_token; }
    const QString& scriptFile() const { return m_scriptFile; }
    const QString& scriptObject() const { return m_scripting.scriptObject(); }
    std::uint64_t ignoredCalls() const { return m_nIgnored; }

    // The script with this run's names and token filled in.
    static QString ScriptText(const QString& token);

  public Q_SLOTS:
    // Called by the script; every argument is checked before it counts.
    Q_SCRIPTABLE void ActiveWindow(const QString& token, const QString& caption, const QString& pid,
                                   const QString& x11Window, const QString& internalId);

  private:
    void OnKWinOwnerChanged(const QString& newOwner);

    QDBusConnection m_bus;
    Options m_options;
    KWinScripting m_scripting;
    QString m_token;
    QString m_scriptFile;
    QString m_scriptFolder;  // made for this run, removed with the script
    QString m_kwinOwner;     // the unique bus name of the KWin that runs the script
    bool m_bRegistered = false;
    bool m_bLost = false;
    bool m_bReported = false;
    QEventLoop* m_pWaiting = nullptr;  // while Start waits for the first report
    KWinWindowReport m_active;
    std::uint64_t m_nIgnored = 0;
};

}  // namespace vesmar
