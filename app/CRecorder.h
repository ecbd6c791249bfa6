// Records the user's time in the Qt program: runs the recording session (the log folder, the
// day cycle with its two tables, the timeline, the away threshold) on the sampling tick and the
// checkpoint, reads the settings file again whenever it changes, and saves on every way out of
// the program: the window closed, a signal or the desktop session asking it to end, the
// application quitting, the desktop's connection lost at a tick, and Qt ending the process when
// its X11 or Wayland connection breaks.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>

#include "app/CSettingsWatcher.h"
#include "app/CVesmarServices.h"
#include "app/DisplayLossGuard.h"
#include "appcore/RecordingSession.h"

class QGuiApplication;

namespace vesmar {

class CRecorder : public QObject {
    Q_OBJECT
  public:
    // The tick period, and the basis of the seconds credited per tick.
    static constexpr int kElapseMs = 3000;
    // How often the tables are saved besides the change of date, period views and exit, so a
    // crash costs at most this much recording.
    static constexpr int kCheckpointMs = 60000;

    explicit CRecorder(const CVesmarServices& services);
    // Saves as Stop does, unless that has run.
    ~CRecorder() override;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Before Start. What the desktop tells about the user being there, and the uptime clocks that
    // show a suspend; both must outlive the recorder. Without presence every tick counts, as on a
    // desktop that tells nothing; suspends are still seen by the clocks.
    // focus, when given, gets the focused window's program each tick, for the presence sources
    // that judge by it; it must outlive the recorder too.
    void UsePresence(IPresence* presence, const IUptimeClock* uptime,
                     CFocusedProgramNote* focus = nullptr) {
        m_session.UsePresence(presence, uptime, focus);
    }
    // Before Start. The settings file to read and watch; without one the defaults hold.
    void UseSettingsFile(std::u16string path) { m_session.UseSettingsFile(std::move(path)); }

    // The start of recording, in order: the log folder, the files and store the tables are saved
    // to and loaded from, the timeline, the day cycle (which loads today's files into its two
    // tables), the settings, then the sampling timer and the checkpoint. Call once.
    void Start();

    // Reads the settings file and applies it; what is wrong in it goes to stderr. Start does,
    // and so does every change of the file; the Settings dialog calls it once it has written.
    void ReloadSettings();

    // A timer event: the sampling tick, or the checkpoint save. Once the display is gone, saves
    // and ends the program instead.
    void OnTimer(int nIDEvent);

    // Saves the tables through the day cycle, its messages marked with who asked. True when
    // there is nothing to save yet or the save ran; false while an earlier one waits on a box.
    bool Save(SaveOrigin origin);

    // Saves as the user asks (the desktop session ends). Nothing before Start or after Stop.
    void SaveNow();

    // The end of recording: the tables are saved under their date and the timers stop. Runs
    // once; later calls do nothing. Asked while a message box of an earlier save or load is
    // open, it does nothing, since nothing can be saved inside that step: whoever ends the
    // program calls again once the box's loop has returned.
    void Stop();

    // The ways out. Closing window stops recording.
    void SaveWhenClosed(QWidget& window);
    // The session's end saves; the application quitting, and Qt ending the process on a lost
    // display, save without a box.
    void SaveWhenTheProgramEnds(QGuiApplication& app);
    // Something outside asks the program to end (a signal): no box will be answered any more;
    // the window closes, which saves, and the program quits.
    void EndAtRequest();

    // Nothing before Start.
    const CDayCycle* dayCycle() const { return m_session.dayCycle(); }
    const std::u16string& logDir() const { return m_session.logDir(); }
    // Valid after Start.
    const CLogLocation& location() const { return m_session.location(); }
    CDailyLogFiles& logFiles() { return m_session.logFiles(); }
    // The session the window's views read and save through.
    CRecordingSession& session() { return m_session; }
    int timerId() const { return m_nTimerID; }
    int checkpointTimerId() const { return m_nCheckpointTimerID; }
    bool stopped() const { return m_session.finished(); }

  protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Qt is about to end the process: the files are saved, without a box.
    void SaveBeforeQtEnds(DisplayLoss loss);

    CVesmarServices m_services;
    CRecordingSession m_session;

    int m_nElapse = kElapseMs;
    int m_nTimerID = 0;
    int m_nCheckpointTimerID = 0;
    std::unique_ptr<CSettingsWatcher> m_pSettingsWatcher;

    QPointer<QWidget> m_pWindow;  // the window whose closing stops recording
    std::unique_ptr<CDisplayLossGuard> m_pDisplayLossGuard;
};

}  // namespace vesmar
