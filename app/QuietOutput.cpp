#include "app/QuietOutput.h"

#include <QByteArray>
#include <QtGlobal>
#include <string_view>

#include "app/CommandLine.h"

namespace vesmar {
namespace {

QtMessageHandler g_previousHandler = nullptr;

void QuietMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    if (g_previousHandler != nullptr) g_previousHandler(type, context, message);
}

}  // namespace

bool VerboseRequested(bool bVerboseOption) {
    if (bVerboseOption) return true;
    const QByteArray value = qgetenv("VESMAR_VERBOSE");
    return !value.isEmpty() && value != "0";
}

void QuietWebEngineLogging(std::vector<std::string>& commandLine) {
    // 3 is the engine's FATAL: its errors about the GPU and the like are diagnostics for
    // developers, not messages a user can act on.
    constexpr std::string_view kFatalOnly = "--log-level=3";
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) {
        // Set by the user, it replaces the command line's engine options: add to it instead.
        flags.prepend(QByteArray(kFatalOnly.data(), kFatalOnly.size()) + ' ');
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        return;
    }
    const std::vector<std::string_view> views(commandLine.begin(), commandLine.end());
    commandLine = WithWebEngineArgument(views, kFatalOnly);
}

void InstallQuietMessageHandler() {
    g_previousHandler = qInstallMessageHandler(QuietMessageHandler);
}

}  // namespace vesmar
