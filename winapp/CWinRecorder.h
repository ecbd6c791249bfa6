// Records the user's time in the Windows program: owns the log folder and what saves to it (the
// save messages' filter, the log files, the store, the timeline) and the day cycle with its two
// tables; runs the sampling tick every 3 s and the checkpoint every minute on timers of the main
// window; applies the away threshold of the settings file, read at start and again whenever the
// file changes; and saves on every way out (the window closed, the session ending).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/SaveMessageFilter.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Presence.h"
#include "platform/UptimeClock.h"
#include "platform/UserFolders.h"
#include "platform/WindowSystem.h"
#include "recording/ActivitySampler.h"
#include "recording/DayCycle.h"
#include "storage/DailyLogFile.h"
#include "storage/DailyLogStore.h"
#include "storage/LogLocation.h"
#include "storage/TimelineWriter.h"

namespace vesmar {

// The system services the recorder works with; each must outlive it.
struct WinRecorderServices {
    const IClock& clock;
    IWindowSystem& windows;
    IProcessInfo& processes;
    const IUserFolders& folders;
    IFileSystem& files;
    IMessageSink& messages;
};

class CWinRecorder {
  public:
    static constexpr int kElapseMs = 3000;
    static constexpr int kCheckpointMs = 60000;
    // The ids of the recorder's timers on the window it runs on.
    static constexpr UINT_PTR kTickTimerId = 1;
    static constexpr UINT_PTR kCheckpointTimerId = 2;

    explicit CWinRecorder(const WinRecorderServices& services);
    // Saves as Stop does, unless that has run.
    ~CWinRecorder();
    CWinRecorder(const CWinRecorder&) = delete;
    CWinRecorder& operator=(const CWinRecorder&) = delete;

    // Before Start: who tells that the user is away, locked or asleep (may be null), and the
    // settings file to read and watch (empty: the defaults hold).
    void UsePresence(IPresence* presence, const IUptimeClock* uptime) {
        m_pPresence = presence;
        m_pUptime = uptime;
    }
    void UseSettingsFile(std::u16string path) { m_strSettingsPath = std::move(path); }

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
    void SetQuiet() { m_saveMessages.SetQuiet(); }

    // The end of recording: held ticks credited, the tables saved, the timers stopped. Runs
    // once; asked while an earlier save's box is open it does nothing, and is asked again later.
    void Stop();

    const CDayCycle* dayCycle() const { return m_pDayCycle.get(); }
    const CLogLocation& location() const { return *m_pLocation; }
    CDailyLogFiles& logFiles() { return *m_pLogFiles; }
    const std::u16string& logDir() const { return m_strLogDir; }
    bool stopped() const { return m_bStopped; }

  private:
    // The settings file's size and time of last change; all zero when it is missing.
    std::uint64_t SettingsStamp() const;
    void TellTimelineFailure();

    WinRecorderServices m_services;
    CActivitySampler m_sampler;
    CSaveMessageFilter m_saveMessages;
    HWND m_hWnd = nullptr;
    std::u16string m_strLogDir;
    std::unique_ptr<CLogLocation> m_pLocation;
    std::unique_ptr<CDailyLogFiles> m_pLogFiles;
    std::unique_ptr<CDailyLogStore> m_pStore;
    std::unique_ptr<CTimelineWriter> m_pTimeline;
    std::unique_ptr<CDayCycle> m_pDayCycle;
    IPresence* m_pPresence = nullptr;
    const IUptimeClock* m_pUptime = nullptr;
    std::u16string m_strSettingsPath;
    std::uint64_t m_nSettingsStamp = 0;
    bool m_bTimelineFailureTold = false;
    bool m_bStopped = false;
};

}  // namespace vesmar
