#include "platform/kde/KWinWindowSystem.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include "platform/kde/ActiveWindowScript.h"
#include "platform/linux/NoFollowWrite.h"
#include "platform/linux/PrivateFolder.h"

namespace vesmar {
namespace {

// 128 random bits: a copy of the script from another run cannot guess it.
QString NewToken() {
    QString token;
    for (int i = 0; i < 4; ++i) {
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16,
                                          QLatin1Char('0'));
    }
    return token;
}

}  // namespace

KWinWindowSystem::KWinWindowSystem(QDBusConnection bus, Options options)
    : m_bus(bus),
      m_options(std::move(options)),
      m_scripting(bus, QLatin1String(kKWinPluginName), m_options.loadWaitMs),
      m_token(NewToken()) {}

KWinWindowSystem::~KWinWindowSystem() {
    if (!m_bLost) m_scripting.Stop();
    if (!m_scriptFile.isEmpty()) QFile::remove(m_scriptFile);
    if (!m_scriptFolder.isEmpty()) QDir().rmdir(m_scriptFolder);
    if (m_bRegistered) {
        m_bus.unregisterObject(QLatin1String(kKWinReceiverPath));
        m_bus.unregisterService(QLatin1String(kVesmarBusName));
    }
}

QString KWinWindowSystem::ScriptText(const QString& token) {
    QString text = QString::fromUtf8(kActiveWindowScript);
    text.replace(QLatin1String("@VESMAR_SERVICE@"), QLatin1String(kVesmarBusName));
    text.replace(QLatin1String("@VESMAR_PATH@"), QLatin1String(kKWinReceiverPath));
    text.replace(QLatin1String("@VESMAR_INTERFACE@"), QLatin1String(kKWinReceiverInterface));
    text.replace(QLatin1String("@VESMAR_TOKEN@"), token);
    return text;
}

bool KWinWindowSystem::Start(std::string& why) {
    if (!m_bus.isConnected()) {
        why = "cannot reach the session bus";
        return false;
    }
    QDBusConnectionInterface* daemon = m_bus.interface();
    m_kwinOwner = daemon->serviceOwner(QLatin1String(kKWinService)).value();
    if (m_kwinOwner.isEmpty()) {
        why = "KWin (org.kde.KWin) is not on the session bus";
        return false;
    }
    // From here on, KWin leaving or being replaced means the script is gone with it.
    auto* watcher = new QDBusServiceWatcher(QLatin1String(kKWinService), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                OnKWinOwnerChanged(newOwner);
            });

    if (!m_bus.registerObject(QLatin1String(kKWinReceiverPath), this,
                              QDBusConnection::ExportScriptableSlots)) {
        why = "cannot offer the object the KWin script calls";
        return false;
    }
    if (!m_bus.registerService(QLatin1String(kVesmarBusName))) {
        m_bus.unregisterObject(QLatin1String(kKWinReceiverPath));
        why = std::string("the bus name ") + kVesmarBusName +
              " is taken: another Vesmar watches this session";
        return false;
    }
    m_bRegistered = true;

    // KWin loads the script by name, so nobody else may write where it lies: a folder of this
    // run's own, and a new file under a random name that no link planted in advance can match.
    const PrivateFolder folder = MakeTemporaryPrivateFolder(m_options.scriptFolder.toStdString(),
                                                            UserCacheFolder(), "vesmar-kwin-");
    if (!folder.ok()) {
        why = "no private folder for the KWin script: " + folder.error;
        return false;
    }
    if (!folder.note.empty()) qInfo("vesmar: %s", folder.note.c_str());
    m_scriptFolder = QString::fromStdString(folder.path);
    std::string path;
    if (!CreateExclusiveFile(folder.path, "vesmar-kwin-", ".js", ScriptText(m_token).toStdString(),
                             path, why)) {
        why = "cannot write the KWin script: " + why;
        return false;
    }
    m_scriptFile = QString::fromStdString(path);
    if (!m_scripting.Start(m_scriptFile, why)) return false;

    if (!m_bReported) {
        QEventLoop loop;
        m_pWaiting = &loop;
        QTimer::singleShot(m_options.firstReportWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_pWaiting = nullptr;
    }
    if (!m_bReported) {
        why = "KWin started the script but it never reported (KWin's log says why)";
        m_scripting.Stop();
        return false;
    }
    return true;
}

void KWinWindowSystem::OnKWinOwnerChanged(const QString& newOwner) {
    if (newOwner != m_kwinOwner) m_bLost = true;
}

bool KWinWindowSystem::connectionLost() const { return m_bLost || !m_bus.isConnected(); }

std::optional<ProcessId> KWinWindowSystem::WindowProcess(WindowId window) {
    if (window == 0 || window != m_active.window || m_active.pid == 0) return std::nullopt;
    return m_active.pid;
}

std::u16string KWinWindowSystem::Caption(WindowId window) {
    if (window == 0 || window != m_active.window) return {};
    return m_active.caption;
}

void KWinWindowSystem::ActiveWindow(const QString& token, const QString& caption,
                                    const QString& pid, const QString& x11Window,
                                    const QString& internalId) {
    // Only KWin runs the script; anyone else on the bus could say anything.
    if (calledFromDBus() && message().service() != m_kwinOwner) {
        ++m_nIgnored;
        return;
    }
    // The caption arrives decoded; only its first units are looked at, so a huge one costs
    // nothing later. One unit more than kept lets the parser cut exactly where X11 does. The other
    // fields are cut just past their longest valid form, so an overlong one still fails.
    const QByteArray captionUtf8 = caption.left(kMaxCaptionUnits + 1).toUtf8();
    const QByteArray tokenUtf8 = token.left(m_token.size() + 1).toUtf8();
    const QByteArray pidText = pid.left(16).toUtf8();
    const QByteArray windowText = x11Window.left(16).toUtf8();
    const QByteArray idText = internalId.left(kMaxKWinInternalId + 1).toUtf8();
    const QByteArray expected = m_token.toUtf8();
    auto view = [](const QByteArray& bytes) {
        return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    std::string why;
    auto report = ParseKWinReport(view(expected),
                                  KWinReportFields{view(tokenUtf8), view(captionUtf8),
                                                   view(pidText), view(windowText), view(idText)},
                                  why);
    if (!report) {
        ++m_nIgnored;
        return;
    }
    // An X11 client that sets no _NET_WM_PID leaves KWin without a process; the X server knows
    // which connection made the window. A caption change of the same window keeps the answer
    // instead of asking the X server again.
    if (report->pid == 0 && report->x11Window != 0) {
        if (m_bReported && report->window == m_active.window &&
            report->x11Window == m_active.x11Window) {
            report->pid = m_active.pid;
        } else if (m_options.x11Process) {
            report->pid = m_options.x11Process(report->x11Window).value_or(0);
        }
    }
    m_active = std::move(*report);
    m_bReported = true;
    if (m_pWaiting != nullptr) m_pWaiting->quit();
}

}  // namespace vesmar
