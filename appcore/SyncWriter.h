// This machine's part in a synced folder, as both programs run it: with [sync] folder set, claims
// this machine's folder PATH/Vesmar/MACHINE/ once, copies the date just saved there after every
// save, and copies the days recorded before on a thread of its own. A folder that cannot be
// reached gives one message and is tried again at the next save; recording and the program's own
// saves never wait on it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "storage/SyncMirror.h"

namespace vesmar {

// How far the copy of the earlier days has come, for a line under the window.
struct SyncProgress {
    int done = 0;
    int total = 0;
};

class CSyncWriter {
  public:
    // files and clock must outlive the writer, and files be usable from a second thread.
    // identityPath is this machine's own machine.ini beside the settings file (its id and the
    // folder name it chose); hostName is the default name.
    CSyncWriter(IFileSystem& files, const IClock& clock, std::u16string logDir,
                std::u16string identityPath, std::u16string hostName);
    ~CSyncWriter();
    CSyncWriter(const CSyncWriter&) = delete;
    CSyncWriter& operator=(const CSyncWriter&) = delete;

    // The setting's value; empty turns the copies off. A new folder is set up at the next save.
    void UseFolder(const std::u16string& syncFolder);
    const std::u16string& folder() const { return m_folder; }

    // After a save of the tables of the date of t: copies that date's files, and the date copied
    // before when the date has moved on since. Returns the message to show: the first failure,
    // or a note to say once (a name taken); a failure already told is not told again until a
    // copy works.
    std::optional<std::u16string> AfterSave(TimeValue t);

    // The folder name this machine writes as; empty before the folder is set up.
    const std::u16string& machineName() const { return m_machineName; }
    // The copy of earlier days; nothing when none is running or planned.
    std::optional<SyncProgress> progress() const;
    // Waits for the copy of earlier days to end (the tests, and the program's end).
    void WaitForBackfill();

  private:
    // Claims the machine folder and starts the copy of earlier days; the message on failure.
    std::optional<std::u16string> SetUp(TimeValue t);
    void StopBackfill();

    IFileSystem& m_files;
    const IClock& m_clock;
    std::u16string m_logDir;
    std::u16string m_identityPath;
    std::u16string m_hostName;
    std::u16string m_folder;
    std::u16string m_machineName;
    std::unique_ptr<CSyncMirror> m_pMirror;
    std::unique_ptr<CSyncBackfill> m_pBackfill;
    std::jthread m_backfillThread;
    std::optional<LocalTime> m_lastDate;  // the date copied last
    std::u16string m_lastFailure;         // told already; empty once a copy works
};

}  // namespace vesmar
