#include "platform/gnome/GnomeShellWindows.h"

#include <QDBusServiceWatcher>

namespace vesmar {
namespace {

// A Shell busy at log-in answers within a second or two; past this Vesmar gives up on it.
constexpr int kCallTimeoutMs = 3000;

}  // namespace

CGnomeShellWindows::CGnomeShellWindows(QDBusConnection bus, ILogger& log)
    : m_bus(std::move(bus)), m_log(log) {}

CGnomeShellWindows::~CGnomeShellWindows() {
    m_bus.disconnect(QString::fromLatin1(kGnomeShellService), QString::fromLatin1(kFocusPath),
                     QString::fromLatin1(kFocusInterface), QStringLiteral("FocusChanged"), this,
                     SLOT(OnFocusChanged(QDBusMessage)));
}

bool CGnomeShellWindows::Start(std::string& error) {
    const QString service = QString::fromLatin1(kGnomeShellService);
    m_watcher = std::make_unique<QDBusServiceWatcher>(service, m_bus,
                                                      QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            &CGnomeShellWindows::OnShellGone);
    // Subscribed by the well-known name: the bus library follows its owner, so a signal of the
    // same name from any other program on the bus is never delivered here.
    if (!m_bus.connect(service, QString::fromLatin1(kFocusPath),
                       QString::fromLatin1(kFocusInterface), QStringLiteral("FocusChanged"), this,
                       SLOT(OnFocusChanged(QDBusMessage)))) {
        error = "cannot subscribe to the extension's FocusChanged signal";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(kFocusPath),
                                                       QString::fromLatin1(kFocusInterface),
                                                       QStringLiteral("GetFocus"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = "the extension does not answer GetFocus (" + reply.errorName().toStdString() +
                ": " + reply.errorMessage().toStdString() + ")";
        return false;
    }
    std::string why;
    std::optional<GnomeFocusState> state = ParseGnomeFocus(reply.arguments(), why);
    if (!state) {
        error = "the extension's GetFocus reply is not understood: " + why;
        return false;
    }
    m_cache.Apply(std::move(*state));
    return true;
}

bool CGnomeShellWindows::connectionLost() const {
    return m_cache.connectionLost() || !m_bus.isConnected();
}

void CGnomeShellWindows::OnFocusChanged(const QDBusMessage& message) { Take(message.arguments()); }

void CGnomeShellWindows::Take(const QList<QVariant>& arguments) {
    std::string why;
    std::optional<GnomeFocusState> state = ParseGnomeFocus(arguments, why);
    if (!state) {
        // Said once: a Shell that keeps sending such messages would fill the log.
        if (m_refused++ == 0) {
            m_log.Warn("GNOME Shell sent a focus change that is not understood (" + why +
                       "); nothing is recorded until the next good one");
        }
        m_cache.Forget();
        return;
    }
    m_cache.Apply(std::move(*state));
}

void CGnomeShellWindows::OnShellGone() { m_cache.MarkLost(); }

}  // namespace vesmar
