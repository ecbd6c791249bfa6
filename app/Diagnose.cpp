#include "app/Diagnose.h"

#include <QCoreApplication>
#include <cstdio>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopPresence.h"

namespace vesmar {
namespace {

// How long logind may take to say which session it follows.
constexpr int kLogindWaitMs = 3000;

}  // namespace

int RunDiagnose(ILogger& log) {
    // The desktops reached over D-Bus need an application object; no display is needed.
    int argc = 1;
    char name[] = "vesmar";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const DesktopSelection desktop = SelectThisDesktop(log);
    std::fputs(desktop.DiagnosticText().c_str(), stdout);
    std::fputs(DescribePresence(desktop.entry, kLogindWaitMs).c_str(), stdout);
    return desktop.backend ? 0 : 1;
}

}  // namespace vesmar
