#include "appcore/FileLogger.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>
#include <vector>

namespace vesmar {
namespace {

std::span<const std::byte> AsBytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// The folder part of path, either slash; empty when there is none.
std::u16string FolderOf(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace

std::u16string LogFileBeside(const std::u16string& settingsPath) {
    const std::u16string folder = FolderOf(settingsPath);
    return folder.empty() ? std::u16string(u"vesmar.log") : folder + u"/vesmar.log";
}

CFileLogger::CFileLogger(IFileSystem& files, const IClock& clock, std::u16string path,
                         std::size_t maxBytes, bool verbose)
    : m_files(files),
      m_clock(clock),
      m_strPath(std::move(path)),
      m_nMaxBytes(maxBytes),
      m_bVerbose(verbose) {}

std::string CFileLogger::Line(std::string_view text) const {
    std::string line;
    if (const std::optional<LocalTime> now = m_clock.ToLocal(m_clock.Now())) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now->year, now->month,
                      now->day, now->hour, now->minute, now->second);
        line = stamp;
    }
    // One message, one line: a break inside it would read as the start of another.
    for (const char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
    line += "\r\n";
    return line;
}

void CFileLogger::Log(LogLevel level, std::string_view text) {
    if (level == LogLevel::kInfo && !m_bVerbose) return;
    const std::string line = Line(text);
    if (!m_nSize) {
        // The first line of the run: the folder may be missing, and the file's size is read.
        const std::u16string folder = FolderOf(m_strPath);
        if (!folder.empty()) m_files.CreateFolder(folder);
        std::vector<std::byte> content;
        const FileResult read = m_files.ReadWholeFile(m_strPath, content, 4 * m_nMaxBytes);
        m_nSize = read.ok() ? content.size() : 0;
    }
    if (*m_nSize + line.size() <= m_nMaxBytes) {
        if (m_files.AppendToFile(m_strPath, AsBytes(line)).ok()) *m_nSize += line.size();
        return;
    }
    // Past the bound: the newer half stays, from the first line that starts in it.
    std::vector<std::byte> content;
    std::string kept;
    if (m_files.ReadWholeFile(m_strPath, content, 4 * m_nMaxBytes).ok()) {
        const std::string_view old(reinterpret_cast<const char*>(content.data()), content.size());
        const std::size_t half = old.size() - std::min(old.size(), m_nMaxBytes / 2);
        const std::size_t start = half == 0 ? 0 : old.find('\n', half - 1);
        if (start != std::string_view::npos) kept = old.substr(half == 0 ? 0 : start + 1);
    }
    kept += line;
    if (kept.size() > m_nMaxBytes) kept = line.substr(0, m_nMaxBytes);
    if (m_files.AppendToFile(m_strPath, AsBytes(kept), 0).ok()) m_nSize = kept.size();
}

}  // namespace vesmar
