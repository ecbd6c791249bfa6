#include "app/QuietOutput.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

#include "app/CommandLine.h"
#include "app/DisplayLossGuard.h"

namespace vesmar {
namespace {

QtMessageHandler g_previousHandler = nullptr;

// The latest messages held back, for a fatal one to bring along: Qt's reason for not starting
// ("could not connect to display") comes as a warning just before it.
constexpr std::size_t kHeldBack = 8;

// Never destroyed: Qt may still log while the program's statics go away.
std::deque<QString>& HeldBack() {
    static auto* const heldBack = new std::deque<QString>;
    return *heldBack;
}
// Qt logs from more than one thread.
std::mutex& HeldBackMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

void QuietMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // Qt ends the process right after this warning, without a fatal message to bring it along:
    // it is the user's only word on why the program ended.
    if (type == QtWarningMsg && IsWaylandLoss(message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    if (type == QtWarningMsg) {
        QString line = message;
        if (context.category != nullptr && std::strcmp(context.category, "default") != 0) {
            line = QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
        }
        const std::lock_guard lock(HeldBackMutex());
        HeldBack().push_back(line);
        if (HeldBack().size() > kHeldBack) HeldBack().pop_front();
        return;
    }
    if (type == QtFatalMsg) {
        const std::lock_guard lock(HeldBackMutex());
        for (const QString& line : HeldBack()) std::fprintf(stderr, "%s\n", qPrintable(line));
        HeldBack().clear();
    }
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
