#include "platform/kde/KWinScripting.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace vesmar {
namespace {

constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
constexpr char kScriptInterface[] = "org.kde.kwin.Script";
// KWin answers at once; a call that takes longer means it hangs.
constexpr int kCallTimeoutMs = 5000;
constexpr int kLoadRetryMs = 100;

QDBusMessage CallKWin(QDBusConnection& bus, const QString& path, const char* interface,
                      const char* method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kKWinService), path, QLatin1String(interface), QLatin1String(method));
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

std::string ErrorText(const QDBusMessage& reply) {
    return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
}

// An error that says "nothing here" rather than "it failed".
bool IsMissingObject(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QDBusError::errorString(QDBusError::UnknownObject) ||
           name == QDBusError::errorString(QDBusError::UnknownMethod) ||
           name == QDBusError::errorString(QDBusError::UnknownInterface);
}

}  // namespace

KWinScripting::KWinScripting(QDBusConnection bus, QString pluginName, int loadWaitMs)
    : m_bus(std::move(bus)), m_pluginName(std::move(pluginName)), m_loadWaitMs(loadWaitMs) {}

QStringList KWinScripting::ScriptObjectPaths(int id) {
    return {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)};
}

bool KWinScripting::Start(const QString& file, std::string& why) {
    m_scriptObject.clear();
    // A run that crashed left its script loaded; it would keep a new one from loading.
    Stop();

    // KWin still refuses the plugin name for a moment after an unload.
    const QDeadlineTimer deadline(m_loadWaitMs);
    int id = -1;
    for (;;) {
        const QDBusMessage reply =
            CallKWin(m_bus, QLatin1String(kScriptingPath), kScriptingInterface, "loadScript",
                     {file, m_pluginName});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            why = "KWin did not load the script: " + ErrorText(reply);
            return false;
        }
        const QVariantList answer = reply.arguments();
        bool isNumber = false;
        id = answer.size() == 1 ? answer.front().toInt(&isNumber) : -1;
        if (!isNumber) {
            why = "KWin answered loadScript with something other than a script id";
            return false;
        }
        if (id >= 0) break;
        if (deadline.hasExpired()) {
            why = "KWin keeps refusing to load the script (a script named \"" +
                  m_pluginName.toStdString() + "\" stays loaded)";
            return false;
        }
        QThread::msleep(kLoadRetryMs);
    }

    for (const QString& path : ScriptObjectPaths(id)) {
        const QDBusMessage reply = CallKWin(m_bus, path, kScriptInterface, "run", {});
        if (reply.type() == QDBusMessage::ReplyMessage) {
            m_scriptObject = path;
            return true;
        }
        if (!IsMissingObject(reply)) {
            why = "KWin did not start the script: " + ErrorText(reply);
            Stop();
            return false;
        }
    }
    why = "KWin loaded the script but offers no object to start it";
    Stop();
    return false;
}

void KWinScripting::Stop() {
    if (!m_bus.isConnected()) return;
    CallKWin(m_bus, QLatin1String(kScriptingPath), kScriptingInterface, "unloadScript",
             {m_pluginName});
}

}  // namespace vesmar
