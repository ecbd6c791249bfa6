#include "platform/kde/KWinScripting.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>
#include <QXmlStreamReader>

namespace vesmar {
namespace {

constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
constexpr char kScriptInterface[] = "org.kde.kwin.Script";
// KWin answers at once; a call that takes longer means it hangs.
constexpr int kCallTimeoutMs = 5000;
constexpr int kLoadRetryMs = 100;
// Copies of the script under further plugin names, for when KWin hands out a number in use.
constexpr int kMaxCopies = 4;
// An introspection reply is a few kilobytes; anything far beyond is not read.
constexpr int kMaxIntrospectionChars = 1 << 20;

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

// The names of the child nodes in an introspection reply.
QStringList ChildNodes(const QString& xml) {
    QStringList names;
    if (xml.size() > kMaxIntrospectionChars) return names;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("node")) {
                names << reader.attributes().value(QLatin1String("name")).toString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return names;
}

// Where the script with this id may live, in the order they are tried.
QStringList ScriptObjectPaths(int id) {
    return {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)};
}

}  // namespace

KWinScripting::KWinScripting(QDBusConnection bus, QString pluginName, int loadWaitMs)
    : m_bus(std::move(bus)), m_pluginName(std::move(pluginName)), m_loadWaitMs(loadWaitMs) {}

QStringList KWinScripting::PluginNames() const {
    QStringList names{m_pluginName};
    for (int copy = 2; copy <= kMaxCopies; ++copy) {
        names << m_pluginName + QStringLiteral("-%1").arg(copy);
    }
    return names;
}

QSet<QString> KWinScripting::ScriptObjectsInUse() {
    QSet<QString> paths;
    // Plasma 5 offers scripts as children of the root, Plasma 6 as children of /Scripting.
    for (const QString& parent : {QStringLiteral("/"), QStringLiteral("/Scripting")}) {
        const QDBusMessage reply =
            CallKWin(m_bus, parent, "org.freedesktop.DBus.Introspectable", "Introspect", {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) continue;
        const QString prefix = parent.endsWith(u'/') ? parent : parent + u'/';
        for (const QString& child : ChildNodes(reply.arguments().front().toString())) {
            paths.insert(prefix + child);
        }
    }
    return paths;
}

int KWinScripting::Load(const QString& file, const QString& plugin, std::string& why) {
    // KWin still refuses the plugin name for a moment after an unload.
    const QDeadlineTimer deadline(m_loadWaitMs);
    for (;;) {
        const QDBusMessage reply = CallKWin(m_bus, QLatin1String(kScriptingPath),
                                            kScriptingInterface, "loadScript", {file, plugin});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            why = "KWin did not load the script: " + ErrorText(reply);
            return -1;
        }
        const QVariantList answer = reply.arguments();
        bool isNumber = false;
        const int id = answer.size() == 1 ? answer.front().toInt(&isNumber) : -1;
        if (!isNumber) {
            why = "KWin answered loadScript with something other than a script id";
            return -1;
        }
        if (id >= 0) return id;
        if (deadline.hasExpired()) {
            why = "KWin keeps refusing to load the script (a script named \"" +
                  plugin.toStdString() + "\" stays loaded)";
            return -1;
        }
        QThread::msleep(kLoadRetryMs);
    }
}

bool KWinScripting::Start(const QString& file, std::string& why) {
    m_scriptObject.clear();
    // A run that crashed left its copies loaded; they would keep a new one from loading. KWin
    // lets go of them a moment later, and only then are their objects off the bus.
    for (const QString& plugin : PluginNames()) Unload(plugin);
    const QDeadlineTimer deadline(m_loadWaitMs);
    for (const QString& plugin : PluginNames()) {
        while (IsLoaded(plugin) && !deadline.hasExpired()) QThread::msleep(kLoadRetryMs);
    }

    const QSet<QString> inUse = ScriptObjectsInUse();
    for (const QString& plugin : PluginNames()) {
        const int id = Load(file, plugin, why);
        if (id < 0) {
            Stop();
            return false;
        }
        m_loaded << plugin;
        const QStringList paths = ScriptObjectPaths(id);
        bool taken = false;
        for (const QString& path : paths) taken = taken || inUse.contains(path);
        if (taken) {
            // Another script already answers there; this copy stays loaded, unstarted, so the
            // next one gets a higher number.
            continue;
        }
        for (const QString& path : paths) {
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
    why = "KWin gave the script only numbers that other scripts use";
    Stop();
    return false;
}

bool KWinScripting::IsLoaded(const QString& plugin) {
    const QDBusMessage reply = CallKWin(m_bus, QLatin1String(kScriptingPath), kScriptingInterface,
                                        "isScriptLoaded", {plugin});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
           reply.arguments().front().toBool();
}

void KWinScripting::Unload(const QString& plugin) {
    CallKWin(m_bus, QLatin1String(kScriptingPath), kScriptingInterface, "unloadScript", {plugin});
}

void KWinScripting::Stop() {
    if (m_bus.isConnected()) {
        for (const QString& plugin : m_loaded) Unload(plugin);
    }
    m_loaded.clear();
}

}  // namespace vesmar
