// The held-ticks file, Held.log in the log folder: the ticks the day cycle held back at the last
// save, not yet credited nor away, so that a run killed before deciding them leaves them to the
// next. Replaced whole at each save where they changed. Described byte by byte in
// docs/file-format.md.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "recording/DayCycle.h"

namespace vesmar {

inline constexpr std::u16string_view kHeldTicksFileName = u"Held.log";

namespace heldformat {
// "VesmarHT" then the version byte.
inline constexpr std::byte kMagic[] = {std::byte{'V'}, std::byte{'e'}, std::byte{'s'},
                                       std::byte{'m'}, std::byte{'a'}, std::byte{'r'},
                                       std::byte{'H'}, std::byte{'T'}, std::byte{1}};
// More runs than a day of ticks could make are no file of Vesmar's.
inline constexpr std::uint32_t kMaxRuns = 30000;
// A window's caption or program is at most this many UTF-16 units.
inline constexpr std::size_t kMaxTextUnits = 0xFFFF;
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;
}  // namespace heldformat

std::vector<std::byte> EncodeHeldRuns(std::span<const HeldRun> runs);

// The runs of a whole file; nothing when it is not such a file or is damaged anywhere.
std::optional<std::vector<HeldRun>> DecodeHeldRuns(std::span<const std::byte> content);

// Reads and writes logDir's held-ticks file, writing only when the runs changed.
class CHeldTicksFile {
  public:
    // files must outlive this object; logDir ends with '/'.
    CHeldTicksFile(IFileSystem& files, const std::u16string& logDir)
        : m_files(files), m_strPath(logDir + std::u16string(kHeldTicksFileName)) {}

    // The runs the file holds; none when it is missing, damaged or cannot be read.
    std::vector<HeldRun> Read();

    // Replaces the file with these runs unless it already holds them.
    FileResult Write(std::span<const HeldRun> runs);

    const std::u16string& path() const { return m_strPath; }

  private:
    IFileSystem& m_files;
    std::u16string m_strPath;
    std::optional<std::vector<std::byte>> m_written;  // what the file holds, as far as known
    bool m_bDamaged = false;  // read but not understood: replaced at the first write
};

}  // namespace vesmar
