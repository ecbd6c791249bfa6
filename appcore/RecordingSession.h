// The recording that both desktop programs run, without their timers, windows and ways of
// noticing things: the log folder and what saves to it (the save messages' filter, the log
// files, the store, the timeline), the day cycle with its two tables, the away threshold read
// from the settings file, and the last save. The Qt program drives it from QObject timers, the
// Windows program from its window's WM_TIMER; neither toolkit is seen here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "appcore/RecordingStatus.h"
#include "appcore/SaveMessageFilter.h"
#include "appcore/SyncWriter.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Logger.h"
#include "platform/MessageSink.h"
#include "platform/Presence.h"
#include "platform/UptimeClock.h"
#include "platform/UserFolders.h"
#include "platform/WindowSystem.h"
#include "recording/ActivitySampler.h"
#include "recording/DayCycle.h"
#include "storage/DailyLogFile.h"
#include "storage/DailyLogStore.h"
#include "storage/HeldTicksFile.h"
#include "storage/LogLocation.h"
#include "storage/TimelineWriter.h"

namespace vesmar {

// The system services recording works with; each must outlive the session.
struct RecordingServices {
    const IClock& clock;
    IWindowSystem& windows;
    IProcessInfo& processes;
    const IUserFolders& folders;
    IFileSystem& files;
    IMessageSink& messages;
    // Where what the user may want to know but need not answer goes: a wrong settings line, a
    // timeline that could not be written. Standard error on Linux, a log file on Windows.
    ILogger& log;
};

class CRecordingSession {
  public:
    // unboxed receives a save's message that no box may show. displayLost, when given, tells that
    // the display is gone, and with it every box.
    CRecordingSession(const RecordingServices& services,
                      std::function<void(std::u16string_view)> unboxed,
                      std::function<bool()> displayLost = {});
    CRecordingSession(const CRecordingSession&) = delete;
    CRecordingSession& operator=(const CRecordingSession&) = delete;

    // Before Start. What the desktop tells about the user being there and the uptime clocks
    // that show a suspend (either may be null), and the focused window's program for the
    // presence sources that judge by it; all must outlive the session.
    void UsePresence(IPresence* presence, const IUptimeClock* uptime,
                     CFocusedProgramNote* focus = nullptr) {
        m_pPresence = presence;
        m_pUptime = uptime;
        m_sampler.NoteFocusIn(focus);
    }
    // Before Start. The settings file to read; without one the defaults hold.
    void UseSettingsFile(std::u16string path) { m_strSettingsPath = std::move(path); }
    const std::u16string& settingsPath() const { return m_strSettingsPath; }
    // Before Start. The name this machine takes in a sync folder unless it chose one before.
    void UseHostName(std::u16string name) { m_strHostName = std::move(name); }

    // In order: the log folder (and the leftovers of killed saves removed from it), the files
    // and store the tables are saved to and loaded from, the timeline, and the day cycle, which
    // loads today's files into its two tables and takes up the ticks a killed run held back
    // (the held-ticks file), for its first tick to decide. The settings are not read yet: the
    // caller reads them once it watches the file, so that no change falls between. Call once.
    void Start();

    // Reads the settings file and applies it; what is wrong in it goes to the log.
    void ReloadSettings();

    // One sampling tick of elapseMs. Nothing before Start or after Finish.
    void Tick(int elapseMs);

    // Saves the tables through the day cycle, its messages marked with who asked, after the
    // ticks held back so far to the held-ticks file. True when
    // there is nothing to save yet or the save ran; false while an earlier one waits on a box.
    bool Save(SaveOrigin origin);

    // The ticks held since the last input are credited: the threshold was not reached. For an
    // end that saves without Finish.
    void CommitHeld();

    // The end of recording: held ticks credited and the tables saved. True once that has run
    // (later calls do nothing and say true); false, with nothing done, while an earlier save's
    // box is open, since nothing can be saved inside that step: ask again once it is answered.
    bool Finish();
    bool finished() const { return m_bFinished; }

    // From now on no box: nobody will answer one.
    void SetQuiet() { m_saveMessages.SetQuiet(); }

    // The recorder's state and today's total, kStopped before Start and after Finish.
    RecordingStatus Status() const { return StatusOf(m_pDayCycle.get(), m_bFinished); }

    // Nothing before Start.
    const CDayCycle* dayCycle() const { return m_pDayCycle.get(); }
    const std::u16string& logDir() const { return m_strLogDir; }
    // Valid after Start.
    const CLogLocation& location() const { return *m_pLocation; }
    CDailyLogFiles& logFiles() { return *m_pLogFiles; }
    // This machine's copies in the sync folder; nothing before Start.
    const CSyncWriter* syncWriter() const { return m_pSync.get(); }

  private:
    // A timeline that could not be written, and a foreign file moved out of its place, are each
    // said once in the log; the totals are unaffected.
    void TellTimelineFailure();
    // Stores the ticks held back now in the held-ticks file; a failure is said once on stderr.
    void WriteHeld();

    RecordingServices m_services;
    CActivitySampler m_sampler;
    CSaveMessageFilter m_saveMessages;
    IPresence* m_pPresence = nullptr;
    const IUptimeClock* m_pUptime = nullptr;
    std::u16string m_strSettingsPath;
    std::u16string m_strLogDir;
    std::u16string m_strHostName;

    // Made by Start once the log folder is known, in this order of dependence.
    std::unique_ptr<CLogLocation> m_pLocation;
    std::unique_ptr<CDailyLogFiles> m_pLogFiles;
    std::unique_ptr<CDailyLogStore> m_pStore;
    std::unique_ptr<CTimelineWriter> m_pTimeline;
    std::unique_ptr<CHeldTicksFile> m_pHeld;
    std::unique_ptr<CDayCycle> m_pDayCycle;  // holds the live tables, m_tCurrent, m_tLastSave
    std::unique_ptr<CSyncWriter> m_pSync;
    bool m_bTimelineFailureTold = false;
    bool m_bTimelineMoveTold = false;
    bool m_bHeldFailureTold = false;
    bool m_bFinished = false;
};

}  // namespace vesmar
