/*
 * Shared helpers for the in-process GUI tests, all built on running the Qt event loop instead of
 * blocking it. WaitUntil pumps events for up to 20 ms per pass; RunPageScript and
 * NormaliseInnerHtml use it to turn the web engine's asynchronous callbacks into return values.
 * OnNextModal and EveryModal poll every 20 ms for a visible active modal widget, so their action
 * runs from within that dialog's own event loop.
 */
#include "tests/app/GuiTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>

namespace vesmar::test {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // One last check after the deadline lets a state reached in the final batch of events
        // still count as success.
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariant RunPageScript(QWebEnginePage& page, const QString& script, quint32 worldId) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, worldId, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    // If the wait times out, result is still the default, invalid QVariant.
    WaitUntil([&] { return done; });
    return result;
}

QString NormaliseInnerHtml(const QString& html) {
    QWebEnginePage scratch;
    bool loaded = false;
    // setHtml loads asynchronously, so the script waits for loadFinished or it would read an empty
    // page.
    QObject::connect(&scratch, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    scratch.setHtml(QStringLiteral("<html><body><div id=\"x\">") + html +
                    QStringLiteral("</div></body></html>"));
    WaitUntil([&] { return loaded; });
    return RunPageScript(scratch, QStringLiteral("document.getElementById('x').innerHTML"),
                         QWebEngineScript::MainWorld)
        .toString();
}

void OnNextModal(std::function<void(QWidget*)> action, bool* ran, int timeoutMs) {
    if (ran != nullptr) *ran = false;
    // Parented to qApp so the timer outlives this call; it deletes itself after answering a modal,
    // or once the deadline passes with none shown.
    auto* poll = new QTimer(qApp);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, ran, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            if (deadline.hasExpired()) poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (ran != nullptr) *ran = true;
        action(modal);
    });
    poll->start(20);
}

EveryModal::EveryModal(std::function<void(QWidget*)> action) : m_poll(std::make_unique<QTimer>()) {
    QObject::connect(m_poll.get(), &QTimer::timeout, m_poll.get(),
                     [action = std::move(action), answered = QPointer<QWidget>()]() mutable {
                         QWidget* modal = QApplication::activeModalWidget();
                         // answered holds the dialog just handled, so one still open at the next
                         // 20 ms poll is not answered twice.
                         if (modal == nullptr || !modal->isVisible() || modal == answered) return;
                         answered = modal;
                         action(modal);
                         // A dialog shown again later is a new opening.
                         if (answered != nullptr && !answered->isVisible()) answered = nullptr;
                     });
    m_poll->start(20);
}

EveryModal::~EveryModal() = default;

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace vesmar::test
