// Decides which of storage's messages about saving open a box. A save failure that the periodic
// checkpoint meets again and again must not open a new message box each minute: once a failure
// has been shown, the checkpoint's repeats of the same text go to a log line instead. A new
// failure, or a failed save the user asked for (a period view, exit), shows its box again; a save
// that goes through ends the failure. Once no box can be answered any more (the program is
// ending, or the display is gone), every message goes to the log line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/MessageSink.h"

namespace vesmar {

enum class SaveOrigin {
    kUser,        // asked for by the user or the session: a period view, exit, logout
    kCheckpoint,  // the program's own periodic save
};

class CSaveMessageFilter : public IMessageSink {
  public:
    using LogLine = std::function<void(std::u16string_view)>;

    // shown must outlive the filter. Messages outside RunSave count as the user's. displayLost,
    // asked before every box, is true once the display is gone; empty: never.
    CSaveMessageFilter(IMessageSink& shown, LogLine logged, std::function<bool()> displayLost = {})
        : m_shown(shown), m_logged(std::move(logged)), m_displayLost(std::move(displayLost)) {}
    CSaveMessageFilter(const CSaveMessageFilter&) = delete;
    CSaveMessageFilter& operator=(const CSaveMessageFilter&) = delete;

    void ShowMessage(std::u16string_view text) override;

    // Runs save, whose messages come from origin. save returns whether it saved at all; one that
    // saved without a message ends the failure. Returns what save returned.
    bool RunSave(SaveOrigin origin, const std::function<bool()>& save);

    // From now on every message goes to the log line: whoever ends the program will not wait
    // for a box to be answered.
    void SetQuiet() { m_bQuiet = true; }

  private:
    IMessageSink& m_shown;
    LogLine m_logged;
    std::function<bool()> m_displayLost;
    bool m_bQuiet = false;
    SaveOrigin m_origin = SaveOrigin::kUser;
    int m_nMessages = 0;         // messages since the innermost RunSave began
    std::u16string m_lastShown;  // the failure the user last saw in a box; empty: none
};

}  // namespace vesmar
