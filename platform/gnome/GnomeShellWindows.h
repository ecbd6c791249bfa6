// The GNOME backend: the focused window as Vesmar's extension inside GNOME Shell reports it on
// the session bus. The state is read once when the backend opens; after that the Shell's
// FocusChanged signals, delivered by the program's event loop between ticks, keep it current,
// so a tick asks nothing. The Shell leaving the bus ends the backend for good.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <memory>
#include <string>

#include "platform/Logger.h"
#include "platform/gnome/GnomeFocusState.h"

class QDBusServiceWatcher;

namespace vesmar {

inline constexpr const char* kGnomeShellService = "org.gnome.Shell";
inline constexpr const char* kFocusPath = "/org/vesmar/FocusedWindow";
inline constexpr const char* kFocusInterface = "org.vesmar.FocusedWindow1";

class CGnomeShellWindows : public QObject, public IDesktopBackend {
    Q_OBJECT

  public:
    // Listens on bus, which must stay connected as long as this lives; log hears about focus
    // changes that are not understood.
    explicit CGnomeShellWindows(QDBusConnection bus, ILogger& log);
    ~CGnomeShellWindows() override;
    CGnomeShellWindows(const CGnomeShellWindows&) = delete;
    CGnomeShellWindows& operator=(const CGnomeShellWindows&) = delete;

    // Subscribes, then asks for the current state once; false with error set when the Shell or
    // the extension does not answer as it should.
    bool Start(std::string& error);

    std::string Name() const override { return "gnome"; }
    bool connectionLost() const override;
    WindowId ForegroundWindow() override { return m_cache.ForegroundWindow(); }
    WindowId Owner(WindowId window) override { return m_cache.Owner(window); }
    std::optional<ProcessId> WindowProcess(WindowId window) override {
        return m_cache.WindowProcess(window);
    }
    std::u16string Caption(WindowId window) override { return m_cache.Caption(window); }
    std::u16string ProgramName(WindowId window) override { return m_cache.ProgramName(window); }

    // How many messages from the Shell were refused, for tests and diagnostics.
    int refusedMessages() const { return m_refused; }

  private slots:
    void OnFocusChanged(const QDBusMessage& message);
    void OnShellGone();

  private:
    void Take(const QList<QVariant>& arguments);

    QDBusConnection m_bus;
    ILogger& m_log;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    CGnomeFocusCache m_cache;
    int m_refused = 0;
};

}  // namespace vesmar
