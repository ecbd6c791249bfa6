#include "app/CVesmarApp.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "app/CAutostart.h"
#include "app/CExitSignalWatcher.h"
#include "app/CMessageBoxSink.h"
#include "app/CRecorder.h"
#include "app/CSingleInstance.h"
#include "app/CVesmarDlg.h"
#include "app/Resources.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/PrivateFolder.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/linux/XdgUserFolders.h"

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

    const PrivateFolder runtime = UserRuntimeFolder();
    if (!runtime.note.empty()) qInfo("vesmar: %s", runtime.note.c_str());
    CSingleInstance instance(QString::fromStdString(runtime.path));
    if (!instance.Claim()) {
        if (instance.failure().isEmpty()) return 0;  // the running Vesmar shows itself
        TellStartFailure(runtime.ok() ? instance.failure()
                                      : QString::fromStdString("Vesmar has no private folder "
                                                               "for its lock file: " +
                                                               runtime.error + "."));
        return 1;
    }

    // The services of this system.
    PosixClock clock;
    DesktopSelection desktop = SelectThisDesktop();
    CBlindDesktop blind;
    IDesktopBackend& windows = desktop.backend ? *desktop.backend : blind;
    if (!desktop.backend) std::fprintf(stderr, "vesmar: %s\n", desktop.BlindMessage().c_str());
    ProcProcessInfo processes;
    XdgUserFolders folders;
    PosixFileSystem files;
    CMessageBoxSink messages;
    const AutostartHooks autostart{
        [] { return CAutostart::IsEnabled(); },
        [](bool bOn) {
            return bOn ? CAutostart::Enable(QCoreApplication::applicationFilePath())
                       : CAutostart::Disable();
        }};
    const CVesmarServices services{clock,
                                   windows,
                                   processes,
                                   folders,
                                   files,
                                   messages,
                                   [&windows] { return windows.connectionLost(); },
                                   autostart};

    // The recorder outlives the window, and saves on every way out.
    CRecorder recorder(services);
    CVesmarDlg dlg(services, recorder);
    messages.SetParent(&dlg);
    recorder.SaveWhenClosed(dlg);
    recorder.SaveWhenTheProgramEnds(*this);
    CExitSignalWatcher exitSignals;
    connect(&exitSignals, &CExitSignalWatcher::exitRequested, &recorder, &CRecorder::EndAtRequest);
    connect(&instance, &CSingleInstance::activationRequested, &dlg,
            [&dlg](const QByteArray& token) { CSingleInstance::BringToFront(dlg, token); });

    dlg.OnInitDialog();
    recorder.Start();
    if (m_bStartMinimized) {
        dlg.showMinimized();
    } else {
        dlg.show();
    }
    if (!desktop.backend) {
        QTimer::singleShot(0, &dlg, [&dlg, &desktop] { TellBlindDesktop(&dlg, desktop); });
    }
    const int status = exec();

    // A save whose box was open when the program was asked to end runs now.
    recorder.Stop();
    return status;
}

}  // namespace vesmar
