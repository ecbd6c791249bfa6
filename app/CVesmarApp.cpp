#include "app/CVesmarApp.h"

#include <QSessionManager>
#include <cstdlib>

#include "app/CExitSignalWatcher.h"
#include "app/CMessageBoxSink.h"
#include "app/CSingleInstance.h"
#include "app/CVesmarDlg.h"
#include "app/Resources.h"
#include "platform/linux/PosixClock.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/linux/XcbWindowSystem.h"
#include "platform/linux/XdgUserFolders.h"

namespace vesmar {
namespace {

// The running main window and its message sink, for the save at process exit. Qt's X11 layer
// ends the process with exit() when the display connection breaks, without unwinding the stack
// that holds them; the handler runs on the same thread.
CVesmarDlg* g_pMainDialog = nullptr;
CMessageBoxSink* g_pMessageSink = nullptr;

void SaveAtProcessExit() {
    if (g_pMainDialog == nullptr) return;
    if (g_pMessageSink != nullptr) g_pMessageSink->SetQuiet();
    g_pMainDialog->OnDestroy();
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

    CSingleInstance instance(CSingleInstance::RuntimeFolder());
    if (!instance.Claim()) return 0;

    PosixClock clock;
    XcbWindowSystem windows;
    ProcProcessInfo processes;
    XdgUserFolders folders;
    PosixFileSystem files;
    CMessageBoxSink messages;
    messages.SetDisplayLost([&windows] { return windows.connectionLost(); });

    CVesmarDlg dlg(CVesmarServices{clock, windows, processes, folders, files, messages,
                                   [&windows] { return windows.connectionLost(); }});
    messages.SetParent(&dlg);

    connect(&instance, &CSingleInstance::activationRequested, &dlg, [&dlg] {
        if (dlg.isMinimized()) dlg.showNormal();
        dlg.show();
        dlg.raise();
        dlg.activateWindow();
    });
    CExitSignalWatcher exitSignals;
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

    dlg.OnInitDialog();
    if (m_bStartMinimized) {
        dlg.showMinimized();
    } else {
        dlg.show();
    }
    const int status = exec();

    dlg.OnDestroy();
    g_pMainDialog = nullptr;
    g_pMessageSink = nullptr;
    return status;
}

}  // namespace vesmar
