#include "app/CVesmarApp.h"

#include <QMessageBox>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/CExitSignalWatcher.h"
#include "app/CMessageBoxSink.h"
#include "app/CRecorder.h"
#include "app/CSingleInstance.h"
#include "app/CVesmarDlg.h"
#include "app/Resources.h"
#include "appcore/NoteLogger.h"
#include "appcore/SettingsFile.h"
#include "platform/SystemServices.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopPresence.h"

namespace vesmar {
namespace {

// Tells the user once that nothing is recorded, and offers the step a backend said would fix it.
void TellBlindDesktop(QWidget* parent, DesktopSelection& desktop) {
    const QString text = QString::fromStdString(desktop.BlindMessage());
    if (!desktop.offer) {
        QMessageBox::warning(parent, QStringLiteral("Vesmar"), text);
        return;
    }
    if (QMessageBox::question(parent, QStringLiteral("Vesmar"), text) != QMessageBox::Yes) return;
    QMessageBox::information(parent, QStringLiteral("Vesmar"),
                             QString::fromStdString(desktop.offer->perform()));
}

// Start-up cannot go on: said on standard error and in a box, as the program ends unseen.
void TellStartFailure(const QString& text) {
    std::fprintf(stderr, "vesmar: %s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QStringLiteral("Vesmar"), text);
}

}  // namespace

CVesmarApp::CVesmarApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("vesmar"));
    setApplicationVersion(QStringLiteral(VESMAR_VERSION));
    setDesktopFileName(QStringLiteral("vesmar"));
    setQuitOnLastWindowClosed(true);
}

CVesmarApp::~CVesmarApp() = default;

int CVesmarApp::InitInstance() {
    InitVesmarResources();
    setWindowIcon(LoadAppIcon());

    // The services of this system.
    ISystemServices& system = ThisSystem();
    const Result<InstanceFolder> runtime = system.SingleInstanceFolder();
    if (runtime && !runtime.value().note.empty()) qInfo("vesmar: %s", runtime.value().note.c_str());
    CSingleInstance instance(runtime ? QString::fromStdU16String(runtime.value().path) : QString());
    if (!instance.Claim()) {
        if (instance.failure().isEmpty()) return 0;  // the running Vesmar shows itself
        TellStartFailure(runtime ? instance.failure()
                                 : QString::fromStdString("Vesmar has no private folder for its "
                                                          "lock file: " +
                                                          runtime.error().message + "."));
        return 1;
    }

    // Standard error, and once the window is there, its note for the warnings.
    CNoteLogger log(&StderrLogger());
    DesktopSelection desktop = SelectThisDesktop(log);
    CBlindDesktop blind;
    IDesktopBackend& windows = desktop.backend ? *desktop.backend : blind;
    if (!desktop.backend) log.Warn(desktop.BlindMessage());
    CMessageBoxSink messages;
    const CVesmarServices services{system.Clock(),
                                   windows,
                                   system.Processes(),
                                   system.Folders(),
                                   system.Files(),
                                   messages,
                                   log,
                                   [&windows] { return windows.connectionLost(); },
                                   &system.Autostart()};

    // Time away, locked and asleep are left out where the desktop and logind tell them; a
    // desktop that gives no idle time is said once, unless nothing is recorded at all.
    CPresenceSource presence(desktop.entry, system.Processes());
    if (!presence.noIdle().empty()) {
        log.Warn("Idle source: none (" + presence.noIdle() +
                 "); time without input counts as time at the window");
    }

    // The recorder outlives the window, and saves on every way out.
    CRecorder recorder(services);
    recorder.UsePresence(&presence.presence(), &system.UptimeClock(), &presence.focus());
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::optional<std::u16string> settingsPath =
        SettingsPath(configHome ? configHome : "", home ? home : "");
    if (settingsPath) recorder.UseSettingsFile(*settingsPath);
    recorder.UseHostName(QSysInfo::machineHostName().toStdU16String());
    CVesmarDlg dlg(services, recorder);
    if (settingsPath) dlg.UseSettingsFile(*settingsPath);
    if (!presence.noIdle().empty()) {
        dlg.ShowNote(QStringLiteral("Time without input is counted here: %1.")
                         .arg(QString::fromStdString(presence.noIdle())));
    }
    log.ShowIn([&dlg](std::u16string_view text) {
        dlg.ShowNote(QString::fromStdU16String(std::u16string(text)));
    });
    messages.SetParent(&dlg);
    recorder.SaveWhenClosed(dlg);
    recorder.SaveWhenTheProgramEnds(*this);
    CExitSignalWatcher exitSignals(system.ExitSignals());
    connect(&exitSignals, &CExitSignalWatcher::exitRequested, &recorder, &CRecorder::EndAtRequest);
    connect(&instance, &CSingleInstance::activationRequested, &dlg,
            [&dlg](const QByteArray& token) { CSingleInstance::BringToFront(dlg, token); });

    dlg.OnInitDialog();
    recorder.Start();
    if (m_bStartMinimized) {
        dlg.showMinimized();
    } else {
        // The page is made before the window is mapped: a browser view added to a shown window
        // makes the window anew, which would take the focus from wherever the user moved it.
        dlg.view().OnWindowShown();
        dlg.show();
    }
    if (!desktop.backend) {
        QTimer::singleShot(0, &dlg, [&dlg, &desktop] { TellBlindDesktop(&dlg, desktop); });
    }
    const int status = exec();
    // The window goes before the recorder, whose last save may still have something to say.
    log.ShowIn(nullptr);

    // A save whose box was open when the program was asked to end runs now.
    recorder.Stop();
    return status;
}

}  // namespace vesmar
