// Where the daily log files live and what each is called: <log folder><yy_mm_dd>_<Kind>.log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

namespace vesmar {

inline constexpr std::u16string_view kCaptionKind = u"Caption";
inline constexpr std::u16string_view kFilenameKind = u"Filename";

// Where the log folder is (<documents>/Vesmar/Log/, else Log/ beside the executable), ending
// with '/'; creates nothing, so a reader can tell a folder that is not there.
std::u16string FindLogDir(const IUserFolders& folders);

// Creates the missing levels of the log folder FindLogDir names, owner-only: the documents
// folder itself, Vesmar/ and Log/ in it, or only Log/ beside the executable.
void CreateLogDir(const IUserFolders& folders, IFileSystem& files);

// The log folder the recorder saves into: found, then created where it is missing.
std::u16string ResolveLogDir(const IUserFolders& folders, IFileSystem& files);

// "yy_mm_dd" of a local date; empty when there is none (a time that would not convert).
std::u16string FormatLogDate(const std::optional<LocalTime>& date);

// True for the name (without folder) of a daily log file: "yy_mm_dd_Caption.log" or
// "yy_mm_dd_Filename.log" with two digits in each part of the date.
bool IsLogFileName(std::u16string_view name);

// Removes what saves killed half-way left in the log folder: their temporary files, where no
// running save holds them. Returns how many went.
int RemoveLeftoverSaves(IFileSystem& files, const std::u16string& logDir);

// Builds the paths of daily log files inside one log folder.
class CLogLocation {
  public:
    // clock must outlive this object.
    CLogLocation(std::u16string logDir, const IClock& clock)
        : m_strLogDir(std::move(logDir)), m_clock(clock) {}

    const std::u16string& dir() const { return m_strLogDir; }

    // The file of kind for the local date of t.
    std::u16string MakeLogPath(std::u16string_view kind, TimeValue t) const;
    // The file of kind for a calendar date (only year, month and day are read).
    std::u16string MakeLogPath(std::u16string_view kind,
                               const std::optional<LocalTime>& date) const;

  private:
    std::u16string m_strLogDir;
    const IClock& m_clock;
};

}  // namespace vesmar
