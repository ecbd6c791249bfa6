#include "app/WaylandLossGuard.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vesmar {
namespace {

QtMessageHandler g_previousHandler = nullptr;
void (*g_save)() = nullptr;
std::atomic<bool> g_posted{false};  // a save was queued to the main thread
bool g_ran = false;                 // main thread only
std::atomic<bool> g_saved{false};

void SaveOnce() {
    if (!g_ran) {
        g_ran = true;
        g_save();
    }
    g_saved = true;
}

// On the main thread, saves at once: Qt ends the process when this returns, and a save queued
// by the event thread would never run. On another thread, has the main thread save and waits
// for it two seconds at most: the main thread may itself be stuck on the broken display.
void SaveBeforeExit() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        SaveOnce();
        return;
    }
    if (!g_posted.exchange(true)) QMetaObject::invokeMethod(app, SaveOnce, Qt::QueuedConnection);
    for (int i = 0; i < 200 && !g_saved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    if (g_save != nullptr && IsWaylandLoss(message)) SaveBeforeExit();
}

}  // namespace

// QtWaylandClient may print its warning on the main thread and on its event thread, in either
// order.
bool IsWaylandLoss(const QString& message) {
    return message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void SaveWhenWaylandIsLost(void (*save)()) {
    g_save = save;
    if (g_previousHandler == nullptr) g_previousHandler = qInstallMessageHandler(OnQtMessage);
}

}  // namespace vesmar
