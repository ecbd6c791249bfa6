// A log kept in a file of bounded size, for a program without a terminal (vesmar.exe on Windows):
// each line "YYYY-MM-DD HH:MM:SS TEXT" in local time, CR LF ended. Once a line would take the
// file past its bound, the older half of the file is dropped, at a line's start, so the newest
// lines stay. A file that cannot be written loses the line; the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Logger.h"

namespace vesmar {

// The log file beside the settings file at settingsPath ("…/vesmar/vesmar.conf" gives
// "…/vesmar/vesmar.log").
std::u16string LogFileBeside(const std::u16string& settingsPath);

class CFileLogger : public ILogger {
  public:
    // The bound of vesmar.log.
    static constexpr std::size_t kDefaultMaxBytes = 256 * 1024;

    // files and clock must outlive the logger. The folder of path is made when missing. kInfo
    // lines are written only when verbose.
    CFileLogger(IFileSystem& files, const IClock& clock, std::u16string path,
                std::size_t maxBytes = kDefaultMaxBytes, bool verbose = false);

    void Log(LogLevel level, std::string_view text) override;

    const std::u16string& path() const { return m_strPath; }

  private:
    // The line as written: the local time, the text without line breaks, CR LF.
    std::string Line(std::string_view text) const;

    IFileSystem& m_files;
    const IClock& m_clock;
    std::u16string m_strPath;
    std::size_t m_nMaxBytes;
    bool m_bVerbose;
    std::optional<std::uint64_t> m_nSize;  // the file's size, once read
};

}  // namespace vesmar
