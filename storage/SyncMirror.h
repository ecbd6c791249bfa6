// Copies this machine's daily files into its folder in the synced folder: a date's three files
// after each save, and once, the days recorded before the folder was set. Every copy is a whole
// replacement (temporary file and rename), so a sync engine never picks up half a file. The log
// folder is only read; nothing outside this machine's own folder is written.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "storage/LogLocation.h"

namespace vesmar {

// Copies the file name from the folder from to the folder to (both ending with '/'), byte for
// byte. A missing source is nothing to copy (ok). On failure, the message to show, naming what
// failed.
std::optional<std::u16string> CopyDayFile(IFileSystem& files, const std::u16string& from,
                                          const std::u16string& to, std::u16string_view name);

class CSyncMirror {
  public:
    // files must outlive the mirror; logDir and machineFolder end with '/'; syncFolder is the
    // folder the user set, which must exist: a missing one is a disconnected drive or share, and
    // is never created.
    CSyncMirror(IFileSystem& files, std::u16string logDir, std::u16string syncFolder,
                std::u16string machineFolder)
        : m_files(files),
          m_logDir(std::move(logDir)),
          m_syncFolder(std::move(syncFolder)),
          m_machineFolder(std::move(machineFolder)) {}

    // Copies the Caption, Filename and Timeline files of date. Nothing, or the message of the
    // first copy that failed (the others are still tried).
    std::optional<std::u16string> CopyDate(const std::optional<LocalTime>& date);

    const std::u16string& machineFolder() const { return m_machineFolder; }

  private:
    IFileSystem& m_files;
    std::u16string m_logDir;
    std::u16string m_syncFolder;
    std::u16string m_machineFolder;
};

// The one-time copy of the days recorded before the sync folder was set: every daily file of the
// log folder dated before `before` whose copy is not in the machine folder yet. Plan lists them;
// each Step copies one, so the work can run on a thread of its own while done() and total() show
// the progress.
class CSyncBackfill {
  public:
    // files must outlive this object and be usable from the thread that calls Step.
    CSyncBackfill(IFileSystem& files, std::u16string logDir, std::u16string machineFolder)
        : m_files(files), m_logDir(std::move(logDir)), m_machineFolder(std::move(machineFolder)) {}

    // Lists the files to copy: those of dates before `before` (yy_mm_dd, compared as text within
    // one century) not yet in the machine folder.
    void Plan(const LocalTime& before);

    // Copies the next file; false once there is none left. A copy that fails is counted and
    // left for the next start.
    bool Step();

    int done() const { return m_done.load(); }
    int total() const { return m_total.load(); }
    int failed() const { return m_failed; }

  private:
    IFileSystem& m_files;
    std::u16string m_logDir;
    std::u16string m_machineFolder;
    std::vector<std::u16string> m_names;
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    int m_failed = 0;
};

}  // namespace vesmar
