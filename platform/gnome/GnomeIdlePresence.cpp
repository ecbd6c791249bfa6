#include "platform/gnome/GnomeIdlePresence.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <algorithm>

namespace vesmar {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The next questions go out this long before the next tick is due, so that their replies are in
// and at most this old when it reads them.
constexpr milliseconds kLead{500};
// The ticks' spacing until two reads have shown it, and the bounds a learnt spacing is kept in
// (a read after a suspend comes hours late).
constexpr milliseconds kFirstTick{3000};
constexpr milliseconds kShortestTick{100};
constexpr milliseconds kLongestTick{60000};
// Mutter and the session manager answer at once; a call past this is given up.
constexpr int kCallTimeoutMs = 5000;
// GNOME's flag for inhibitors of the session going idle (GSM_INHIBITOR_FLAG_IDLE).
constexpr unsigned kInhibitIdle = 8;

std::string ErrorText(const QDBusError& error) {
    return (error.name() + QStringLiteral(": ") + error.message().trimmed()).toStdString();
}

}  // namespace

CGnomeIdlePresence::CGnomeIdlePresence(QDBusConnection bus, Asks asks)
    : m_bus(std::move(bus)), m_tick(kFirstTick) {
    if (asks == Asks::kIdleTimeAndInhibitors) {
        m_idle = std::make_unique<Question>();
        m_idle->service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
        m_idle->path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
        m_idle->interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
        m_idle->method = QStringLiteral("GetIdletime");
        m_idle->status = "not asked";
    }
    m_inhibitors.service = QStringLiteral("org.gnome.SessionManager");
    m_inhibitors.path = QStringLiteral("/org/gnome/SessionManager");
    m_inhibitors.interface = QStringLiteral("org.gnome.SessionManager");
    m_inhibitors.method = QStringLiteral("IsInhibited");
    m_inhibitors.arguments = {kInhibitIdle};
    m_inhibitors.status = "not asked";
    m_nextAsk.setSingleShot(true);
    connect(&m_nextAsk, &QTimer::timeout, this, &CGnomeIdlePresence::AskAll);
}

CGnomeIdlePresence::~CGnomeIdlePresence() = default;

void CGnomeIdlePresence::Start() {
    m_started = true;
    if (!m_bus.isConnected()) {
        for (Question* question : {m_idle.get(), &m_inhibitors}) {
            if (question == nullptr) continue;
            question->absent = true;
            question->status = "no session bus";
        }
        SettleIfDone();
        return;
    }
    if (m_idle) Watch(*m_idle);
    Watch(m_inhibitors);
    // Both once, so that --diagnose can tell what each says.
    if (m_idle) Ask(*m_idle);
    Ask(m_inhibitors);
}

PresenceReading CGnomeIdlePresence::Read() {
    const steady_clock::time_point now = steady_clock::now();
    if (m_lastRead) {
        m_tick = std::clamp(std::chrono::duration_cast<milliseconds>(now - *m_lastRead),
                            kShortestTick, kLongestTick);
    }
    m_lastRead = now;

    PresenceReading reading;
    if (m_idle) {
        if (const std::optional<QVariant> idle = FreshAnswer(*m_idle, now)) {
            const auto age =
                std::chrono::duration_cast<milliseconds>(now - m_idle->answeredAt).count();
            reading.msSinceInput = static_cast<std::int64_t>(idle->toULongLong()) + age;
        }
    }
    if (const std::optional<QVariant> inhibited = FreshAnswer(m_inhibitors, now)) {
        reading.idleInhibited = inhibited->toBool();
    }
    if (m_started) m_nextAsk.start(std::max(m_tick - kLead, milliseconds(0)));
    return reading;
}

bool CGnomeIdlePresence::settled() const { return m_settled; }

bool CGnomeIdlePresence::tellsIdleTime() const { return m_idle && m_idle->answer.isValid(); }

bool CGnomeIdlePresence::tellsInhibitors() const { return m_inhibitors.answer.isValid(); }

std::string CGnomeIdlePresence::idleTimeStatus() const {
    if (!m_idle) return "not asked";
    return m_idle->service.toStdString() + " " + m_idle->method.toStdString() + ": " +
           m_idle->status;
}

std::string CGnomeIdlePresence::inhibitorsStatus() const {
    return m_inhibitors.service.toStdString() + " " + m_inhibitors.method.toStdString() +
           "(8): " + m_inhibitors.status;
}

void CGnomeIdlePresence::Watch(Question& question) {
    question.watcher = std::make_unique<QDBusServiceWatcher>(
        question.service, m_bus, QDBusServiceWatcher::WatchForOwnerChange);
    connect(question.watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this, &question](const QString&, const QString&, const QString& newOwner) {
                OnOwnerChanged(question, newOwner);
            });
}

void CGnomeIdlePresence::AskAll() {
    // With an idle time to ask, the inhibitors follow its reply, and only when they can matter.
    if (m_idle && !m_idle->absent) {
        Ask(*m_idle);
    } else {
        Ask(m_inhibitors);
    }
}

bool CGnomeIdlePresence::InhibitorsCanMatter(const Question& idle) const {
    // A tick whose reading is shorter than the tick is credited whatever the inhibitors say; by
    // the tick, this reply will be about kLead older, and the margin covers its way here.
    if (!idle.answer.isValid()) return false;
    const milliseconds idleTime(static_cast<std::int64_t>(idle.answer.toULongLong()));
    return idleTime + 2 * kLead >= m_tick;
}

void CGnomeIdlePresence::Ask(Question& question) {
    if (question.absent || question.pending) return;
    QDBusMessage call = QDBusMessage::createMethodCall(question.service, question.path,
                                                       question.interface, question.method);
    call.setArguments(question.arguments);
    // Nothing is started for Vesmar's question: an absent service stays absent.
    call.setAutoStartService(false);
    question.pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    const std::uint64_t generation = question.generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, &question, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == question.generation) OnAnswered(question, finished);
            });
}

void CGnomeIdlePresence::OnAnswered(Question& question, QDBusPendingCallWatcher* call) {
    question.pending = false;
    const QDBusMessage reply = call->reply();
    const bool idleTime = &question == m_idle.get();
    const int expected = idleTime ? QMetaType::ULongLong : QMetaType::Bool;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        question.answer = QVariant();
        if (error.type() == QDBusError::ServiceUnknown ||
            error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            question.absent = true;
            question.status = "not on the session bus";
        } else {
            question.status = "no answer (" + ErrorText(error) + ")";
        }
    } else if (reply.arguments().size() != 1 ||
               reply.arguments().front().metaType().id() != expected) {
        question.answer = QVariant();
        question.status = "an answer of the wrong type (" + reply.signature().toStdString() + ")";
    } else {
        question.answer = reply.arguments().front();
        question.answeredAt = steady_clock::now();
        question.status = "followed";
    }
    if (idleTime && m_settled && InhibitorsCanMatter(question)) Ask(m_inhibitors);
    SettleIfDone();
}

void CGnomeIdlePresence::OnOwnerChanged(Question& question, const QString& newOwner) {
    // What the old owner said is over; a new one is asked afresh.
    ++question.generation;
    question.pending = false;
    question.answer = QVariant();
    question.absent = newOwner.isEmpty();
    if (question.absent) {
        question.status = "left the session bus";
    } else {
        question.status = "asking";
        Ask(question);
    }
}

void CGnomeIdlePresence::SettleIfDone() {
    if (m_settled) return;
    for (const Question* question : {m_idle.get(), &m_inhibitors}) {
        if (question != nullptr && question->pending) return;
    }
    m_settled = true;
    emit Settled();
}

std::optional<QVariant> CGnomeIdlePresence::FreshAnswer(const Question& question,
                                                        steady_clock::time_point now) const {
    if (!question.answer.isValid() || now - question.answeredAt > 2 * m_tick + kLead) {
        return std::nullopt;
    }
    return question.answer;
}

}  // namespace vesmar
