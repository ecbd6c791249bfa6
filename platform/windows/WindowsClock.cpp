#include "platform/windows/WindowsClock.h"

namespace vesmar {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11'644'473'600;

}  // namespace

std::uint64_t FileTimeTicks(TimeValue t) {
    return (static_cast<std::uint64_t>(t) + kEpochDifference) * kTicksPerSecond;
}

TimeValue FromFileTimeTicks(std::uint64_t ticks) {
    return static_cast<TimeValue>(ticks / kTicksPerSecond) -
           static_cast<TimeValue>(kEpochDifference);
}

TimeValue WindowsClock::Now() const {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return FromFileTimeTicks((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                             now.dwLowDateTime);
}

std::optional<LocalTime> WindowsClock::ConvertToLocal(TimeValue t) const {
    // IClock::ToLocal keeps t within 1970..3000, where the ticks cannot overflow.
    const std::uint64_t ticks = FileTimeTicks(t);
    FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!::FileTimeToSystemTime(&utc, &universal)) return std::nullopt;
    // The zone's rules of that year: a date in the past or the future keeps the offset it has
    // then, not today's.
    if (!::SystemTimeToTzSpecificLocalTime(m_zone ? &*m_zone : nullptr, &universal, &local))
        return std::nullopt;
    return LocalTime{local.wYear, local.wMonth,  local.wDay,   local.wDayOfWeek,
                     local.wHour, local.wMinute, local.wSecond};
}

}  // namespace vesmar
