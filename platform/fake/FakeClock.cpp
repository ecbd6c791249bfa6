/*
 * Converts between instants and local calendar time for tests, under one zone shared by the whole
 * process. Reader parses a POSIX TZ value into ZoneRules. OffsetAt places the year's two change
 * instants with DaysFromCivil and picks the standard or daylight offset. ToLocal adds that offset
 * and splits the result with CivilFromSeconds, while FromLocal tries each offset and keeps a
 * reading the zone agrees with. CurrentZone holds the zone that every FakeClock reads through
 * TestTimeZone; ScopedTimeZone swaps it in and puts the earlier one back.
 */
#include "platform/fake/FakeClock.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesmar {
namespace {

constexpr TimeValue kDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date; month may run past 1..12.
TimeValue DaysFromCivil(TimeValue year, TimeValue month, TimeValue day) {
    // Carries whole years out of month before month is brought back to 1..12: month 13 of 2023
    // becomes January 2024 and month 0 becomes December of the year before, which lets
    // ChangeInstant ask for month + 1 of December.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // Years counted from March, so the leap day ends the year.
    const TimeValue y = month <= 2 ? year - 1 : year;
    // Floors the division for negative years so that yearOfEra stays within 0..399; each era is
    // 146097 days, the length of 400 Gregorian years.
    const TimeValue era = (y >= 0 ? y : y - 399) / 400;
    const TimeValue yearOfEra = y - era * 400;
    const TimeValue dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const TimeValue dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Traced for 1970-01-01: y is 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080,
    // and 4 * 146097 + 135080 is 719468, so the date maps to day 0.
    return era * 146097 + dayOfEra - 719468;
}

LocalTime CivilFromSeconds(TimeValue local) {
    // Splits into days and the second of the day with floor semantics: -1 becomes day -1 at second
    // 86399, the last second of the day before.
    TimeValue days = local / kDay;
    TimeValue seconds = local % kDay;
    if (seconds < 0) {
        seconds += kDay;
        --days;
    }
    const TimeValue z = days + 719468;
    const TimeValue era = (z >= 0 ? z : z - 146096) / 146097;
    const TimeValue dayOfEra = z - era * 146097;
    const TimeValue yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const TimeValue dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const TimeValue mp = (5 * dayOfYear + 2) / 153;
    const TimeValue day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const TimeValue month = mp < 10 ? mp + 3 : mp - 9;
    const TimeValue year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    LocalTime fields;
    fields.year = static_cast<int>(year);
    fields.month = static_cast<int>(month);
    fields.day = static_cast<int>(day);
    // Counts weekdays with Sunday as 0, the numbering that the rules' d field uses; the + 11 keeps
    // negative days in range, so day -1 gives 3.
    fields.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    fields.hour = static_cast<int>(seconds / 3600);
    fields.minute = static_cast<int>(seconds / 60 % 60);
    fields.second = static_cast<int>(seconds % 60);
    return fields;
}

// Reads the POSIX TZ value's parts from the front of text.
class Reader {
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_text.empty(); }
    bool Take(char c) {
        if (m_text.empty() || m_text.front() != c) return false;
        m_text.remove_prefix(1);
        return true;
    }
    // A zone abbreviation: three or more letters, or anything between '<' and '>'.
    bool Name() {
        if (Take('<')) {
            const std::size_t end = m_text.find('>');
            if (end == std::string_view::npos) return false;
            m_text.remove_prefix(end + 1);
            return true;
        }
        std::size_t n = 0;
        while (n < m_text.size() &&
               ((m_text[n] >= 'A' && m_text[n] <= 'Z') || (m_text[n] >= 'a' && m_text[n] <= 'z'))) {
            ++n;
        }
        m_text.remove_prefix(n);
        return n >= 3;
    }
    std::optional<int> Number() {
        std::size_t n = 0;
        int value = 0;
        while (n < m_text.size() && m_text[n] >= '0' && m_text[n] <= '9' && n < 6)
            value = value * 10 + (m_text[n++] - '0');
        if (n == 0) return std::nullopt;
        m_text.remove_prefix(n);
        return value;
    }
    // [+-]hh[:mm[:ss]] in seconds.
    std::optional<int> Time() {
        int sign = 1;
        if (Take('-'))
            sign = -1;
        else
            Take('+');
        const auto hours = Number();
        if (!hours) return std::nullopt;
        int seconds = *hours * 3600;
        for (int unit : {60, 1}) {
            if (!Take(':')) break;
            const auto part = Number();
            if (!part) return std::nullopt;
            seconds += *part * unit;
        }
        return sign * seconds;
    }
    bool StartsWithOffset() const {
        return !m_text.empty() && (m_text.front() == '+' || m_text.front() == '-' ||
                                   (m_text.front() >= '0' && m_text.front() <= '9'));
    }

  private:
    std::string_view m_text;
};

// The zone names the tests use, with the rules they have in the years the tests pick.
struct NamedZone {
    std::string_view name, rules;
};
constexpr NamedZone kNamedZones[] = {
    {"UTC", "UTC0"},
    {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
    {"America/New_York", "EST5EDT,M3.2.0,M11.1.0"},
    {"Australia/Lord_Howe", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"},
    {"Pacific/Kiritimati", "<+14>-14"},
    {"Pacific/Pago_Pago", "SST11"},
};

ZoneRules& CurrentZone() {
    // Every test that pins no zone gets UTC; "UTC0" always parses, so the dereference holds.
    static ZoneRules zone = *ZoneRules::Parse("UTC0");
    return zone;
}

}  // namespace

std::optional<ZoneRules> ZoneRules::Parse(std::string_view text) {
    Reader reader(text);
    ZoneRules rules;
    if (!reader.Name()) return std::nullopt;
    const auto standard = reader.Time();
    if (!standard) return std::nullopt;
    rules.m_standardOffset = -*standard;  // POSIX counts west of UTC
    if (reader.AtEnd()) return rules;

    if (!reader.Name()) return std::nullopt;
    // With no explicit daylight offset, daylight is one hour east of standard: for "CET-1CEST,..."
    // 3600 becomes 7200.
    rules.m_daylightOffset = rules.m_standardOffset + 3600;
    if (reader.StartsWithOffset()) {
        const auto daylight = reader.Time();
        if (!daylight) return std::nullopt;
        rules.m_daylightOffset = -*daylight;
    }
    for (Change* change : {&rules.m_start, &rules.m_end}) {
        // Both change rules are required once a daylight name appears. Each defaults to 02:00
        // local and takes an optional "/time", so M10.5.0/3 changes 10800 seconds into the day.
        if (!reader.Take(',') || !reader.Take('M')) return std::nullopt;
        const auto month = reader.Number();
        if (!month || !reader.Take('.')) return std::nullopt;
        const auto week = reader.Number();
        if (!week || !reader.Take('.')) return std::nullopt;
        const auto weekday = reader.Number();
        if (!weekday || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6)
            return std::nullopt;
        *change = Change{*month, *week, *weekday, 7200};
        if (reader.Take('/')) {
            const auto at = reader.Time();
            if (!at) return std::nullopt;
            change->secondOfDay = *at;
        }
    }
    if (!reader.AtEnd()) return std::nullopt;
    return rules;
}

TimeValue ZoneRules::ChangeInstant(const Change& change, int year, int offsetBefore) {
    // The first day of the month with the rule's weekday, then whole weeks on; week 5 is the
    // last such day of the month.
    const TimeValue first = DaysFromCivil(year, change.month, 1);
    const int firstWeekday = static_cast<int>(((first % 7) + 11) % 7);
    // For M3.5.0 in 2023, March 1 is a Wednesday (3), so day starts at March 1 + 4 + 28, which is
    // April 2; that reaches the next month, so the loop steps back to March 26, the last Sunday.
    TimeValue day = first + (change.weekday - firstWeekday + 7) % 7 + 7 * (change.week - 1);
    const TimeValue nextMonth = DaysFromCivil(year, change.month + 1, 1);
    while (day >= nextMonth) day -= 7;
    // secondOfDay is local wall time, so the offset in force before the change converts it to UTC:
    // a change at 02:00 under +3600 falls at 01:00 UTC.
    return day * kDay + change.secondOfDay - offsetBefore;
}

int ZoneRules::OffsetAt(TimeValue t) const {
    if (!m_daylightOffset) return m_standardOffset;
    const int year = CivilFromSeconds(t + m_standardOffset).year;
    const TimeValue start = ChangeInstant(m_start, year, m_standardOffset);
    // The end is read in the daylight offset, the one in force just before it.
    const TimeValue end = ChangeInstant(m_end, year, *m_daylightOffset);
    // North of the equator summer lies within the year; south of it, across its end.
    const bool daylight = start < end ? (t >= start && t < end) : (t >= start || t < end);
    return daylight ? *m_daylightOffset : m_standardOffset;
}

LocalTime ZoneRules::ToLocal(TimeValue t) const { return CivilFromSeconds(t + OffsetAt(t)); }

TimeValue ZoneRules::FromLocal(int year, int month, int day, int hour, int minute,
                               int second) const {
    const TimeValue wall = DaysFromCivil(year, month, day) * kDay + hour * TimeValue{3600} +
                           minute * TimeValue{60} + second;
    const int daylight = m_daylightOffset.value_or(m_standardOffset);
    // Each offset the zone has gives one reading; the earlier reading that the zone agrees
    // with is the one, and a skipped time has none and takes the offset before the change.
    TimeValue best = 0;
    bool found = false;
    for (const int offset : {daylight, m_standardOffset}) {
        const TimeValue t = wall - offset;
        // For a time that occurs twice, both offsets agree with the zone and the earlier instant
        // wins: New York's 2024-11-03 01:30 gives 05:30 UTC rather than 06:30.
        if (OffsetAt(t) == offset && (!found || t < best)) {
            best = t;
            found = true;
        }
    }
    if (found) return best;
    // A skipped time fails both checks: New York's 2024-03-10 02:30 reads as 06:30 UTC under
    // -14400, which is still standard time, and as 07:30 UTC under -18000, which is already
    // daylight time. The offset of a day earlier is -18000, so the result is 07:30 UTC.
    return wall - OffsetAt(wall - m_standardOffset - 86400);
}

const ZoneRules& TestTimeZone() { return CurrentZone(); }

// Copies the zone in force now so that the destructor can put it back; nested scopes restore
// correctly only when they end in reverse order.
ScopedTimeZone::ScopedTimeZone(const char* zone) : m_previous(CurrentZone()) {
    std::string_view rules = zone;
    for (const NamedZone& named : kNamedZones) {
        if (named.name == zone) rules = named.rules;
    }
    const auto parsed = ZoneRules::Parse(rules);
    if (!parsed) {
        std::fprintf(stderr, "ScopedTimeZone: no rules for the zone \"%s\"\n", zone);
        std::abort();
    }
    CurrentZone() = *parsed;
}

ScopedTimeZone::~ScopedTimeZone() { CurrentZone() = m_previous; }

}  // namespace vesmar
