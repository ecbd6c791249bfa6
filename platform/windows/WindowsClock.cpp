#include "platform/windows/WindowsClock.h"

namespace vesmar {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11'644'473'600;

// The user's zone with the rules of each year (the dynamic zone data), where the system has the
// call for it: Windows 7 and later, but not wine 8, which then uses today's rules for every year.
bool ToUsersLocalTime(const SYSTEMTIME& universal, SYSTEMTIME& local) {
    using ConvertEx =
        BOOL(WINAPI*)(const DYNAMIC_TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);
    static const auto convertEx =
        reinterpret_cast<ConvertEx>(reinterpret_cast<void*>(::GetProcAddress(
            ::GetModuleHandleW(L"kernel32.dll"), "SystemTimeToTzSpecificLocalTimeEx")));
    if (convertEx != nullptr) {
        DYNAMIC_TIME_ZONE_INFORMATION zone{};
        if (::GetDynamicTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID &&
            convertEx(&zone, &universal, &local)) {
            return true;
        }
    }
    return ::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) != FALSE;
}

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
    const bool converted = m_zone ? ::SystemTimeToTzSpecificLocalTime(&*m_zone, &universal, &local)
                                  : ToUsersLocalTime(universal, local);
    if (!converted) return std::nullopt;
    return LocalTime{local.wYear, local.wMonth,  local.wDay,   local.wDayOfWeek,
                     local.wHour, local.wMinute, local.wSecond};
}

}  // namespace vesmar
