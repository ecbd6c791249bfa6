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
#include "appcore/RecorderBase.h"

class QGuiApplication;

namespace vesmar {

class CRecorder : public QObject, public CRecorderBase {
    Q_OBJECT
  public:
    explicit CRecorder(const CVesmarServices& services);
    // Saves as Stop does, unless that has run.
    ~CRecorder() override;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // The start of recording, in order: the log folder, the files and store the tables are saved
    // to and loaded from, the timeline, the day cycle (which loads today's files into its two
    // tables), the settings, then the sampling timer and the checkpoint. Call once.
    void Start();

    // Reads the settings file and applies it; what is wrong in it goes to the log. Start does,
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

    int timerId() const { return m_nTimerID; }
    int checkpointTimerId() const { return m_nCheckpointTimerID; }

  protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Qt is about to end the process: the files are saved, without a box.
    void SaveBeforeQtEnds(DisplayLoss loss);

    CVesmarServices m_services;

    int m_nElapse = kElapseMs;
    int m_nTimerID = 0;
    int m_nCheckpointTimerID = 0;
    std::unique_ptr<CSettingsWatcher> m_pSettingsWatcher;

    QPointer<QWidget> m_pWindow;  // the window whose closing stops recording
    std::unique_ptr<CDisplayLossGuard> m_pDisplayLossGuard;
};

}  // namespace vesmar
