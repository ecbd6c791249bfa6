#include "app/CVesmarApp.h"

#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/CExitSignalWatcher.h"
#include "app/CMessageBoxSink.h"
#include "app/CSingleInstance.h"
#include "app/CVesmarDlg.h"
#include "app/Resources.h"
#include "app/WaylandLossGuard.h"
#include "platform/SystemServices.h"
#include "platform/desktop/DesktopBackends.h"

namespace vesmar {
namespace {

// The running main window and its message sink, for the save at process exit. Qt's X11 layer
// ends the process with exit() when the display connection breaks, without unwinding the stack
// that holds them; the handler runs on the same thread.
CVesmarDlg* g_pMainDialog = nullptr;
CMessageBoxSink* g_pMessageSink = nullptr;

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

void SaveAtProcessExit() {
    if (g_pMainDialog == nullptr) return;
    if (g_pMessageSink != nullptr) g_pMessageSink->SetQuiet();
    g_pMainDialog->OnDestroy();
}

// Qt's Wayland layer is about to end the process: only the files, since the window can no
// longer be closed.
void SaveBeforeQtEnds() {
    if (g_pMainDialog == nullptr) return;
    if (g_pMessageSink != nullptr) g_pMessageSink->SetQuiet();
    g_pMainDialog->SaveNow();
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

    ISystemServices& system = ThisSystem();
    const Result<InstanceFolder> folder = system.SingleInstanceFolder();
    CSingleInstance instance(folder ? QString::fromStdU16String(folder.value().path) : QString());
    if (!instance.Claim()) return 0;

    ILogger& log = StderrLogger();
    DesktopSelection desktop = SelectThisDesktop(log);
    CBlindDesktop blind;
    IDesktopBackend& windows = desktop.backend ? *desktop.backend : blind;
    if (!desktop.backend) log.Warn(desktop.BlindMessage());
    CMessageBoxSink messages;
    messages.SetDisplayLost([&windows] { return windows.connectionLost(); });

    CVesmarDlg dlg(CVesmarServices{system.Clock(), windows, system.Processes(), system.Folders(),
                                   system.Files(), messages,
                                   [&windows] { return windows.connectionLost(); }});
    messages.SetParent(&dlg);

    connect(&instance, &CSingleInstance::activationRequested, &dlg,
            [&dlg](const QByteArray& token) { CSingleInstance::BringToFront(dlg, token); });
    CExitSignalWatcher exitSignals(system.ExitSignals());
    // Whoever ends the program, or the session, will not wait for a box to be answered.
    connect(&exitSignals, &CExitSignalWatcher::exitRequested, &dlg, [&dlg, &messages] {
        messages.SetQuiet();
        dlg.close();
        QCoreApplication::quit();
    });
    connect(
        this, &QGuiApplication::commitDataRequest, &dlg,
        [&dlg](QSessionManager&) { dlg.SaveNow(); }, Qt::DirectConnection);
    connect(this, &QCoreApplication::aboutToQuit, &dlg, [&dlg, &messages] {
        messages.SetQuiet();
        dlg.OnDestroy();
    });

    g_pMainDialog = &dlg;
    g_pMessageSink = &messages;
    static const bool registered = (std::atexit(SaveAtProcessExit) == 0);
    (void)registered;
    SaveWhenWaylandIsLost(SaveBeforeQtEnds);

    dlg.OnInitDialog();
    if (m_bStartMinimized) {
        dlg.showMinimized();
    } else {
        dlg.show();
    }
    if (!desktop.backend) {
        QTimer::singleShot(0, &dlg, [&dlg, &desktop] { TellBlindDesktop(&dlg, desktop); });
    }
    const int status = exec();

    dlg.OnDestroy();
    g_pMainDialog = nullptr;
    g_pMessageSink = nullptr;
    return status;
}

}  // namespace vesmar
