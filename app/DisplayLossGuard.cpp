#include "app/DisplayLossGuard.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vesmar {
namespace {

// Qt calls a message handler as a plain function, without any context of its own: the guard
// alive is found here. The handler stays chained in once installed, as another may have been
// installed over it since; without a guard it only passes messages on.
std::atomic<CDisplayLossGuard*> g_pGuard{nullptr};
std::atomic<QtMessageHandler> g_previousHandler{nullptr};
std::atomic<bool> g_bInstalled{false};

}  // namespace

CDisplayLossGuard::CDisplayLossGuard(Save save) : m_save(std::move(save)) {
    g_pGuard = this;
    if (!g_bInstalled.exchange(true)) {
        g_previousHandler = qInstallMessageHandler(&CDisplayLossGuard::OnQtMessage);
    }
}

CDisplayLossGuard::~CDisplayLossGuard() {
    CDisplayLossGuard* self = this;
    g_pGuard.compare_exchange_strong(self, nullptr);
}

void CDisplayLossGuard::OnQtMessage(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message) {
    if (const QtMessageHandler previous = g_previousHandler) {
        previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    CDisplayLossGuard* guard = g_pGuard;
    if (guard == nullptr) return;
    if (IsWaylandLoss(message)) guard->SaveBeforeExit(DisplayLoss::kWayland);
    if (IsX11Loss(message)) guard->SaveBeforeExit(DisplayLoss::kX11);
}

void CDisplayLossGuard::SaveOnce(DisplayLoss loss) {
    if (!m_bRan) {
        m_bRan = true;
        m_save(loss);
    }
    m_bSaved = true;
}

// On the main thread, saves at once: Qt ends the process when this returns, and a save queued
// by the event thread would never run. On another thread, has the main thread save and waits
// for it two seconds at most: the main thread may itself be stuck on the broken display.
void CDisplayLossGuard::SaveBeforeExit(DisplayLoss loss) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == thread()) {
        SaveOnce(loss);
        return;
    }
    if (!m_bPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this, loss] { SaveOnce(loss); }, Qt::QueuedConnection);
    }
    for (int i = 0; i < 200 && !m_bSaved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// QtWaylandClient may print its warning on the main thread and on its event thread, in either
// order.
bool IsWaylandLoss(const QString& message) {
    return message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// Qt's X11 layer says so when its event loop finds the connection broken, and when Xlib reports
// an I/O error; either way exit(1) follows.
bool IsX11Loss(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

}  // namespace vesmar
