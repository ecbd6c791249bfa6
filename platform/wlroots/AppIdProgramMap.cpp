#include "platform/wlroots/AppIdProgramMap.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "platform/TextConversion.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/wlroots/DesktopEntries.h"

namespace vesmar {
namespace {

// The kernel keeps 15 bytes of a command name.
constexpr std::size_t kCommNameBytes = 15;

// Up to limit bytes of a small file (a /proc entry); nothing when it cannot be read.
std::optional<std::string> ReadHead(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string text(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, text.data() + got, limit - got);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

// The names a process may have for appId: the app_id itself and, for a reverse-domain one
// such as org.gnome.Nautilus, its last part.
std::vector<std::string_view> WantedNames(std::string_view appId) {
    std::vector<std::string_view> names{appId};
    const std::size_t dot = appId.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < appId.size()) {
        names.push_back(appId.substr(dot + 1));
    }
    return names;
}

// True when the process's command name is one of the names. A 15-byte command name may be the
// kernel's cut of a longer one and then matches a name it begins.
bool CommandMatches(std::string_view comm, const std::vector<std::string_view>& names) {
    if (comm.empty()) return false;
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        return EqualsIgnoringAsciiCase(comm, name) ||
               (comm.size() == kCommNameBytes && name.size() > kCommNameBytes &&
                EqualsIgnoringAsciiCase(comm, name.substr(0, kCommNameBytes)));
    });
}

bool ExecutableMatches(std::string_view base, const std::vector<std::string_view>& names) {
    if (base.empty()) return false;
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return EqualsIgnoringAsciiCase(base, name); });
}

std::optional<ProcessId> ParsePid(std::string_view name) {
    ProcessId pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid == 0) return std::nullopt;
    return pid;
}

}  // namespace

CAppIdProgramMap::CAppIdProgramMap(std::string procRoot,
                                   std::vector<std::string> applicationFolders, std::uint32_t uid)
    : m_procRoot(std::move(procRoot)),
      m_applicationFolders(std::move(applicationFolders)),
      m_uid(uid) {}

std::optional<std::uint64_t> CAppIdProgramMap::StartTime(ProcessId pid) const {
    const auto stat = ReadHead(m_procRoot + "/" + std::to_string(pid) + "/stat", 1024);
    if (!stat) return std::nullopt;
    // The command name in parentheses may hold spaces and parentheses; the fields after the
    // last ')' are plain numbers. The start time is the 20th of them (field 22 overall).
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(*stat).substr(close + 1);
    for (int field = 3; field < 22; ++field) {
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        rest.remove_prefix(std::min(rest.find(' '), rest.size()));
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::uint64_t start = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), start);
    if (error != std::errc() || end == rest.data()) return std::nullopt;
    return start;
}

bool CAppIdProgramMap::IsThisUsers(ProcessId pid) const {
    const auto status = ReadHead(m_procRoot + "/" + std::to_string(pid) + "/status", 4096);
    if (!status) return false;
    const std::size_t at = status->find("\nUid:");
    if (at == std::string::npos) return false;
    // "Uid:" real, effective, saved, filesystem: the process is the user's when they started it
    // (real) or it acts as them (effective).
    std::string_view line = std::string_view(*status).substr(at + 5);
    line = line.substr(0, line.find('\n'));
    for (int field = 0; field < 2; ++field) {
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        std::uint32_t uid = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), uid);
        if (error != std::errc()) return false;
        if (uid == m_uid) return true;
        line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    }
    return false;
}

std::optional<ProcessId> CAppIdProgramMap::FindProcess(std::string_view appId) const {
    const auto found = FindStartedProcess(appId);
    return found ? std::optional<ProcessId>(found->pid) : std::nullopt;
}

std::optional<CAppIdProgramMap::StartedProcess> CAppIdProgramMap::FindStartedProcess(
    std::string_view appId) const {
    ++m_scans;
    if (appId.empty()) return std::nullopt;
    const std::vector<std::string_view> names = WantedNames(appId);

    DIR* dir = ::opendir(m_procRoot.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<ProcessId> best;
    std::uint64_t bestStart = 0;
    while (const dirent* item = ::readdir(dir)) {
        const auto pid = ParsePid(item->d_name);
        if (!pid) continue;
        const std::string processDir = m_procRoot + "/" + item->d_name;
        std::string comm = ReadHead(processDir + "/comm", 64).value_or("");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (!CommandMatches(comm, names) &&
            !ExecutableMatches(ExecutableLinkBaseName(processDir), names)) {
            continue;
        }
        if (!IsThisUsers(*pid)) continue;
        const auto start = StartTime(*pid);
        if (!start) continue;  // ended meanwhile
        if (!best || *start < bestStart || (*start == bestStart && *pid < *best)) {
            best = pid;
            bestStart = *start;
        }
    }
    ::closedir(dir);
    if (!best) return std::nullopt;
    return StartedProcess{*best, bestStart};
}

AppProgram CAppIdProgramMap::Find(std::string_view appId, Clock::time_point now) {
    if (appId.empty()) return {};
    const std::string key(appId);
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        const Cached& cached = it->second;
        if (cached.program.pid) {
            // The same process still runs when its pid has the same start time.
            if (StartTime(*cached.program.pid) == cached.startTime) return cached.program;
        } else if (now - cached.foundAt < kRetryAfter) {
            return cached.program;
        }
        m_cache.erase(it);
    }

    Cached found;
    found.foundAt = now;
    if (const auto process = FindStartedProcess(appId)) {
        found.program.pid = process->pid;
        found.startTime = process->startTime;
    }
    if (!found.program.pid) {
        std::string program = DesktopEntryProgram(m_applicationFolders, appId);
        found.program.name = FromUtf8(program.empty() ? appId : std::string_view(program));
        if (found.program.name.size() > kMaxBaseNameUnits) {
            found.program.name.resize(kMaxBaseNameUnits);
        }
    }
    if (m_cache.size() >= kMaxCached) m_cache.clear();
    m_cache.emplace(key, found);
    return found.program;
}

}  // namespace vesmar
