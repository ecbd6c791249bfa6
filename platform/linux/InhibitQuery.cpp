#include "platform/linux/InhibitQuery.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

namespace vesmar {
namespace {

// PowerDevil's PolicyAgent::ChangeScreenSettings: the inhibitions that keep the screen on.
constexpr std::uint32_t kChangeScreenSettings = 4;
// The services answer at once; past this one hangs, and counts as not answering.
constexpr int kCallTimeoutMs = 5000;
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

QString Latin1(const char* text) { return QString::fromLatin1(text); }

}  // namespace

CInhibitQuery::CInhibitQuery(QDBusConnection bus)
    : m_bus(std::move(bus)),
      m_services{{
          {"org.kde.Solid.PowerManagement.PolicyAgent",
           "/org/kde/Solid/PowerManagement/PolicyAgent",
           "org.kde.Solid.PowerManagement.PolicyAgent", "HasInhibition",
           "KDE's PolicyAgent HasInhibition (what keeps the screen on)"},
          {"org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
           "org.freedesktop.PowerManagement.Inhibit", "HasInhibit",
           "org.freedesktop.PowerManagement.Inhibit HasInhibit"},
      }} {}

CInhibitQuery::~CInhibitQuery() {
    if (!m_bStarted) return;
    for (const Service& service : m_services) {
        m_bus.disconnect(Latin1(service.name), Latin1(service.path), Latin1(service.interface),
                         QString(), this, SLOT(OnChanged(QDBusMessage)));
        m_bus.disconnect(Latin1(service.name), Latin1(service.path), Latin1(kPropertiesInterface),
                         QStringLiteral("PropertiesChanged"), this, SLOT(OnChanged(QDBusMessage)));
    }
}

void CInhibitQuery::Start() {
    if (!m_bus.isConnected()) {
        m_strNoBus = "no session bus; inhibitors are not asked";
        emit Settled();
        return;
    }
    m_bStarted = true;
    m_watcher = std::make_unique<QDBusServiceWatcher>(
        QString(), m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    for (Service& service : m_services) {
        m_watcher->addWatchedService(Latin1(service.name));
        // By the well-known name: the bus library follows its owner, so another program's
        // look-alike signal is not taken. Any signal of the service's own interface, and a
        // change of the object's properties, means "ask again": the PolicyAgent's
        // InhibitionsChanged, HasInhibitChanged, a newer PolicyAgent's ActiveInhibitions.
        m_bus.connect(Latin1(service.name), Latin1(service.path), Latin1(service.interface),
                      QString(), this, SLOT(OnChanged(QDBusMessage)));
        m_bus.connect(Latin1(service.name), Latin1(service.path), Latin1(kPropertiesInterface),
                      QStringLiteral("PropertiesChanged"), this, SLOT(OnChanged(QDBusMessage)));
    }
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &CInhibitQuery::OnArrived);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            &CInhibitQuery::OnLeft);
    for (Service& service : m_services) Ask(service);
}

PresenceReading CInhibitQuery::Read() {
    PresenceReading reading;
    const Service* service = InUse();
    reading.idleInhibited = service != nullptr && service->inhibited;
    return reading;
}

bool CInhibitQuery::WaitUntilSettled(int timeoutMs) {
    if (!m_bStarted || settled()) return settled();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CInhibitQuery::Settled, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    return settled();
}

bool CInhibitQuery::settled() const {
    if (!m_strNoBus.empty()) return true;
    if (!m_bStarted) return false;
    for (const Service& service : m_services) {
        if (!service.answered) return false;
    }
    return true;
}

bool CInhibitQuery::answering() const { return InUse() != nullptr; }

bool CInhibitQuery::complete() const { return InUse() == &m_services[0]; }

std::string CInhibitQuery::status() const {
    if (!m_strNoBus.empty()) return m_strNoBus;
    if (const Service* service = InUse()) return service->label;
    return "no desktop service answers (asked " + std::string(m_services[0].name) + " and " +
           m_services[1].name + ")";
}

void CInhibitQuery::OnChanged(const QDBusMessage& signal) {
    // A signal comes from its sender's unique name, and one program may own both services:
    // the object's path tells whose it is.
    for (Service& service : m_services) {
        if (signal.path() == Latin1(service.path)) Ask(service);
    }
}

void CInhibitQuery::Ask(Service& service) {
    if (service.pending) {
        service.askAgain = true;
        return;
    }
    service.pending = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Latin1(service.name), Latin1(service.path),
                                       Latin1(service.interface), Latin1(service.method));
    if (&service == &m_services[0]) call.setArguments({kChangeScreenSettings});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    const std::uint64_t generation = service.generation;
    Service* asked = &service;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, asked, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == asked->generation) OnAnswer(*asked, finished);
            });
}

void CInhibitQuery::OnAnswer(Service& service, QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<bool> reply = *call;
    const bool wasSettled = settled();
    service.pending = false;
    service.answered = true;
    // An error (not on the bus, no such method, no answer in time) leaves the service unused.
    service.known = !reply.isError();
    service.inhibited = service.known && reply.value();
    if (service.askAgain) {
        // A change came while the call was out, so the answer may be from before it.
        service.askAgain = false;
        Ask(service);
    }
    if (!wasSettled && settled()) emit Settled();
}

void CInhibitQuery::OnArrived(const QString& name) {
    Service* service = Find(name);
    if (service == nullptr) return;
    ++service->generation;
    service->pending = false;
    service->askAgain = false;
    Ask(*service);
}

void CInhibitQuery::OnLeft(const QString& name) {
    Service* service = Find(name);
    if (service == nullptr) return;
    ++service->generation;
    service->pending = false;
    service->askAgain = false;
    service->answered = true;
    service->known = false;
    service->inhibited = false;
}

CInhibitQuery::Service* CInhibitQuery::Find(const QString& name) {
    for (Service& service : m_services) {
        if (name == Latin1(service.name)) return &service;
    }
    return nullptr;
}

const CInhibitQuery::Service* CInhibitQuery::InUse() const {
    for (const Service& service : m_services) {
        if (service.known) return &service;
    }
    return nullptr;
}

}  // namespace vesmar
