// The focused window as Vesmar's GNOME Shell extension reports it, checked on arrival, and the
// backend's answers from the last state received: a tick reads what the last signal brought and
// asks the Shell nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QList>
#include <QVariant>

#include "platform/DesktopBackend.h"

namespace vesmar {

struct GnomeFocusState {
    // Grows with every state the extension sends while the Shell runs.
    std::uint64_t serial = 0;
    // 0 when no window has the focus.
    WindowId window = 0;
    // Cut to kMaxCaptionUnits, with any unpaired surrogate replaced by U+FFFD.
    std::u16string caption;
    // WM_CLASS, or the app_id of a Wayland window; cut to kMaxBaseNameUnits.
    std::u16string wmClass;
    // 0 when the Shell does not know the process.
    ProcessId pid = 0;
};

// The arguments of a GetFocus reply or a FocusChanged signal: exactly (ttssi). Anything else is
// refused with a one-line reason in error.
std::optional<GnomeFocusState> ParseGnomeFocus(const QList<QVariant>& arguments,
                                               std::string& error);

// The answers of one tick from the last state received.
class CGnomeFocusCache : public IDesktopBackend {
  public:
    std::string Name() const override { return "gnome"; }
    bool connectionLost() const override { return m_lost; }

    WindowId ForegroundWindow() override { return m_state.window; }
    // The extension reports the top of the transient-for chain already.
    WindowId Owner(WindowId) override { return 0; }
    std::optional<ProcessId> WindowProcess(WindowId window) override;
    std::u16string Caption(WindowId window) override;
    std::u16string ProgramName(WindowId window) override;

    // Takes state unless one with the same or a later serial was taken: a signal delivered
    // after a newer reply says nothing new.
    void Apply(GnomeFocusState state);
    // After a message that could not be understood nothing is credited until a good one comes,
    // rather than the window before it.
    void Forget();
    void MarkLost() { m_lost = true; }

    const GnomeFocusState& state() const { return m_state; }

  private:
    GnomeFocusState m_state;
    bool m_lost = false;
};

}  // namespace vesmar
