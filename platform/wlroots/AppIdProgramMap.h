// The program behind a Wayland app_id, for a protocol that names windows by app_id and gives no
// process: (1) a process of this user whose executable or command name is the app_id or its last
// dotted part, (2) failing that, the program a desktop entry for the app_id starts, (3) failing
// that, the app_id itself. The /proc root and the applications folders are given, so tests run on
// fake trees. Answers are kept per app_id, so a tick does not read /proc again and again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/WindowSystem.h"

namespace vesmar {

struct AppProgram {
    // The process found by (1); the sampler reads its executable's name.
    std::optional<ProcessId> pid;
    // The program from (2) or (3) when no process was found; empty with a pid.
    std::u16string name;
};

class CAppIdProgramMap {
  public:
    using Clock = std::chrono::steady_clock;

    // How long an answer without a process is kept before /proc is searched again, so a program
    // started after its window's app_id was first seen is found by then at the latest.
    static constexpr std::chrono::seconds kRetryAfter{30};
    // More distinct app_ids than this are not worth remembering; the cache starts afresh.
    static constexpr std::size_t kMaxCached = 256;

    // procRoot is "/proc" for real; uid the user whose processes count.
    CAppIdProgramMap(std::string procRoot, std::vector<std::string> applicationFolders,
                     std::uint32_t uid);

    // The program for appId at time now. An answer with a process is kept while that process
    // lives (the pid with the same start time); one without is kept for kRetryAfter. An empty
    // appId has no program.
    AppProgram Find(std::string_view appId, Clock::time_point now);

    // Searches of /proc made so far, for tests and measurements.
    std::uint64_t scans() const { return m_scans; }

    // (1) alone, uncached: the matching process of this user that started first (the lowest
    // start time, then the lowest pid), so the answer stays the same while it runs and is the
    // parent of any helper processes of the same name.
    std::optional<ProcessId> FindProcess(std::string_view appId) const;

  private:
    struct StartedProcess {
        ProcessId pid = 0;
        std::uint64_t startTime = 0;
    };
    // FindProcess with the start time it compared, which the cache keeps.
    std::optional<StartedProcess> FindStartedProcess(std::string_view appId) const;

    struct Cached {
        AppProgram program;
        std::uint64_t startTime = 0;  // of the process, when there is one
        Clock::time_point foundAt;
    };

    // The start time of pid in clock ticks since boot, field 22 of /proc/PID/stat.
    std::optional<std::uint64_t> StartTime(ProcessId pid) const;
    bool IsThisUsers(ProcessId pid) const;

    std::string m_procRoot;
    std::vector<std::string> m_applicationFolders;
    std::uint32_t m_uid;
    std::unordered_map<std::string, Cached> m_cache;
    mutable std::uint64_t m_scans = 0;
};

}  // namespace vesmar
