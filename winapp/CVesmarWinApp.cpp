#include "winapp/CVesmarWinApp.h"

#include <commctrl.h>

#include <iterator>
#include <memory>
#include <string>

#include "appcore/FileLogger.h"
#include "appcore/NoteLogger.h"
#include "winapp/CVesmarWnd.h"
#include "winapp/CWinRecorder.h"
#include "winapp/PiePainter.h"

namespace vesmar {

int CVesmarWinApp::Run() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CGdiplusSession gdiplus;

    // What the user may want to know goes to vesmar.log beside the settings and, once the window
    // exists, to the note under it.
    std::unique_ptr<CFileLogger> logFile;
    if (!m_strSettingsPath.empty()) {
        logFile = std::make_unique<CFileLogger>(m_system.Files(), m_system.Clock(),
                                                LogFileBeside(m_strSettingsPath));
    }
    CNoteLogger log(logFile.get());
    const RecordingServices services{m_system.Clock(),
                                     m_desktop.windows,
                                     m_system.Processes(),
                                     m_system.Folders(),
                                     m_system.Files(),
                                     m_desktop.messages,
                                     log};
    // The recorder outlives the window, and saves on every way out.
    CWinRecorder recorder(services);
    recorder.UsePresence(m_desktop.presence, &m_system.UptimeClock());
    recorder.UseSettingsFile(m_strSettingsPath);
    wchar_t host[256];
    DWORD hostLength = static_cast<DWORD>(std::size(host));
    if (GetComputerNameExW(ComputerNameDnsHostname, host, &hostLength))
        recorder.UseHostName(std::u16string(reinterpret_cast<const char16_t*>(host), hostLength));

    CVesmarWnd window(m_hInstance, m_system.Clock(), recorder, m_system.Autostart(),
                      m_system.Files(), m_desktop.messages, m_strSettingsPath);
    if (!window.Create()) return 1;
    window.OnSessionMessage(m_desktop.sessionMessage);
    log.ShowIn([&window](std::u16string_view text) { window.ShowNote(text); });
    if (m_onWindowCreated) m_onWindowCreated(window.hwnd());

    recorder.Start(window.hwnd());
    ShowWindow(window.hwnd(), m_bStartMinimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    UpdateWindow(window.hwnd());
    PreparePieLabels();

    MSG message;
    int status = 0;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            status = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            status = 1;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A save whose box was open when the window closed runs now; the window is gone for notes.
    log.ShowIn({});
    recorder.SetQuiet();
    recorder.Stop();
    return status;
}

}  // namespace vesmar
