// Records the user's time in the Windows program: runs the recording session (the log folder, the
// day cycle with its two tables, the timeline, the away threshold) on timers of the main window,
// the sampling tick every 3 s and the checkpoint every minute; reads the settings file again
// whenever it changes; and saves on every way out of the program, which all pass through its
// window: the window closed (WM_CLOSE), the session asking to end (WM_QUERYENDSESSION) and ending
// (WM_ENDSESSION).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "appcore/RecorderBase.h"

namespace vesmar {

class CWinRecorder : public CRecorderBase {
  public:
    // The ids of the recorder's timers on the window it runs on.
    static constexpr UINT_PTR kTickTimerId = 1;
    static constexpr UINT_PTR kCheckpointTimerId = 2;

    explicit CWinRecorder(const RecordingServices& services);
    // Saves as Stop does, unless that has run.
    ~CWinRecorder();
    CWinRecorder(const CWinRecorder&) = delete;
    CWinRecorder& operator=(const CWinRecorder&) = delete;

    // The log folder, the store, the timeline, the day cycle (which loads today's files), the
    // settings, then the two timers on window. Call once.
    void Start(HWND window);

    // The messages of window (the one it runs on) that are the recorder's: its timers and every
    // way out. True when message was one of them, with result the window procedure's answer;
    // false for the rest. WM_CLOSE stops recording and destroys window.
    bool OnWindowMessage(HWND window, UINT message, WPARAM wParam, LRESULT& result);

    // A WM_TIMER of the window: the tick (which also looks whether the settings file changed)
    // or the checkpoint. Other ids are not the recorder's.
    void OnTimer(UINT_PTR id);

    // Reads the settings file and applies it; what is wrong in it goes to the log.
    void ReloadSettings();

    // Saves the tables through the day cycle. True when there is nothing to save yet or the save
    // ran; false while an earlier one waits on a box.
    bool Save(SaveOrigin origin);

    // From now on no box: the session is ending, nobody will answer one.
    void SetQuiet() { m_session.SetQuiet(); }

    // The end of recording: held ticks credited, the tables saved, the timers stopped. Runs
    // once; asked while an earlier save's box is open it does nothing, and is asked again later.
    void Stop();

  private:
    // The settings file's size and time of last change; all zero when it is missing.
    std::uint64_t SettingsStamp() const;

    HWND m_hWnd = nullptr;
    std::uint64_t m_nSettingsStamp = 0;
};

}  // namespace vesmar
