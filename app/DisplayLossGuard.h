// Qt ends the process by itself when the connection to the display breaks, after one warning:
// its Wayland layer with _exit(1) (the compositor crashed, or the user left sway), which runs no
// exit handler, and its X11 layer with exit(1) from inside the event loop (the X server died),
// which unwinds no stack, so no owner's destructor runs. While a guard lives, it watches Qt's
// messages and runs its save, once, when one of those warnings is printed, so the time recorded
// since the last checkpoint is not lost.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

namespace vesmar {

// Which of Qt's display layers is about to end the process.
enum class DisplayLoss {
    kWayland,
    kX11,
};

class CDisplayLossGuard : public QObject {
    Q_OBJECT
  public:
    using Save = std::function<void(DisplayLoss)>;

    // Watches Qt's messages through a message handler chained to the one before. save runs on
    // the program's main thread; when the warning comes from another thread, that thread waits
    // for it at most two seconds. save must not touch the window system. One guard at a time.
    explicit CDisplayLossGuard(Save save);
    ~CDisplayLossGuard() override;
    CDisplayLossGuard(const CDisplayLossGuard&) = delete;
    CDisplayLossGuard& operator=(const CDisplayLossGuard&) = delete;

  private:
    static void OnQtMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message);
    void SaveBeforeExit(DisplayLoss loss);
    void SaveOnce(DisplayLoss loss);

    Save m_save;
    std::atomic<bool> m_bPosted{false};  // a save was queued to the main thread
    bool m_bRan = false;                 // main thread only
    std::atomic<bool> m_bSaved{false};
};

// Whether a Qt message is the warning QtWaylandClient prints right before it calls _exit.
bool IsWaylandLoss(const QString& message);

// Whether a Qt message is the warning Qt's X11 layer prints right before it calls exit.
bool IsX11Loss(const QString& message);

}  // namespace vesmar
