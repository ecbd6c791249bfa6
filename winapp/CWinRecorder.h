// Records the user's time in the Windows program: runs the recording session (the log folder, the
// day cycle with its two tables, the timeline, the away threshold) on timers of the main window,
// the sampling tick every 3 s and the checkpoint every minute; reads the settings file again
// whenever it changes; and saves on every way out (the window closed, the session ending).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "appcore/RecordingSession.h"

namespace vesmar {

class CWinRecorder {
  public:
    static constexpr int kElapseMs = 3000;
    static constexpr int kCheckpointMs = 60000;
    // The ids of the recorder's timers on the window it runs on.
    static constexpr UINT_PTR kTickTimerId = 1;
    static constexpr UINT_PTR kCheckpointTimerId = 2;

    explicit CWinRecorder(const RecordingServices& services);
    // Saves as Stop does, unless that has run.
    ~CWinRecorder();
    CWinRecorder(const CWinRecorder&) = delete;
    CWinRecorder& operator=(const CWinRecorder&) = delete;

    // Before Start: who tells that the user is away, locked or asleep (may be null), and the
    // settings file to read and watch (empty: the defaults hold).
    void UsePresence(IPresence* presence, const IUptimeClock* uptime) {
        m_session.UsePresence(presence, uptime);
    }
    void UseSettingsFile(std::u16string path) { m_session.UseSettingsFile(std::move(path)); }

    // The log folder, the store, the timeline, the day cycle (which loads today's files), the
    // settings, then the two timers on window. Call once.
    void Start(HWND window);

    // A WM_TIMER of the window: the tick (which also looks whether the settings file changed)
    // or the checkpoint. Other ids are not the recorder's.
    void OnTimer(UINT_PTR id);

    // Reads the settings file and applies it; what is wrong in it goes to stderr.
    void ReloadSettings();

    // Saves the tables through the day cycle. True when there is nothing to save yet or the save
    // ran; false while an earlier one waits on a box.
    bool Save(SaveOrigin origin);

    // From now on no box: the session is ending, nobody will answer one.
    void SetQuiet() { m_session.SetQuiet(); }

    // The end of recording: held ticks credited, the tables saved, the timers stopped. Runs
    // once; asked while an earlier save's box is open it does nothing, and is asked again later.
    void Stop();

    const CDayCycle* dayCycle() const { return m_session.dayCycle(); }
    const CLogLocation& location() const { return m_session.location(); }
    CDailyLogFiles& logFiles() { return m_session.logFiles(); }
    // The session the window's views read and save through.
    CRecordingSession& session() { return m_session; }
    const std::u16string& logDir() const { return m_session.logDir(); }
    bool stopped() const { return m_session.finished(); }

  private:
    // The settings file's size and time of last change; all zero when it is missing.
    std::uint64_t SettingsStamp() const;

    CRecordingSession m_session;
    HWND m_hWnd = nullptr;
    std::uint64_t m_nSettingsStamp = 0;
};

}  // namespace vesmar
