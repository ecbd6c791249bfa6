#include "recording/DayCycle.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vesmar {
namespace {

// Marks a step of the cycle as running for its length: a save or load whose message box may let
// further ticks in through its nested event loop.
class BusyScope {
  public:
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& m_busy;
};

}  // namespace

CDayCycle::CDayCycle(const IClock& clock, IDayStore& store, CActivitySampler& sampler,
                     PresenceSources sources)
    : m_clock(clock), m_store(store), m_sampler(sampler), m_pTimeline(sources.timeline) {
    if (sources.presence != nullptr || sources.uptime != nullptr)
        m_tracker.emplace(sources.presence, sources.uptime);
}

void CDayCycle::Start() {
    const TimeValue now = m_clock.Now();
    m_tLastSave = now;
    m_tCurrent = now;
    m_tLastTick = now;
    BusyScope busy(m_bChangingDate);
    m_store.LoadDay(m_tables, now);
}

void CDayCycle::OnTimer(std::int32_t elapseMs) {
    if (m_bChangingDate) return;
    const TimeValue now = m_clock.Now();
    m_tCurrent = now;
    // A save's box is open, possibly for hours behind other windows. Its date's tables may go on
    // counting, since the next save that works writes them whole; a new date has to wait for the
    // box, as emptying the tables belongs after that save.
    if (m_bSaving && !SameDate(now, m_tLastSave)) return;

    const TickObservation seen =
        m_tracker ? m_tracker->Observe(elapseMs, m_nAwayAfterMinutes) : TickObservation{};
    TimeValue start = TickStart(now, elapseMs, seen.slept);
    m_tLastTick = now;
    m_lastVerdict = seen.verdict;
    if (m_bDecideResumed) {
        m_bDecideResumed = false;
        if (!m_runs.empty() && !m_runs.front().decided) {
            const std::int64_t heldForMs = (now - m_runs.front().start) * 1000;
            switch (DecideEarlierHeld(seen.reading, heldForMs, m_nAwayAfterMinutes)) {
                case TickVerdict::kCredit:
                    ResolveHeld(PresenceState::kActive);
                    break;
                case TickVerdict::kHold:
                    break;
                default:
                    ResolveHeld(PresenceState::kAway);
                    break;
            }
        }
    }
    if (seen.slept) {
        // Whoever closed the lid left: what was held is away. The tick that ends the sleep keeps
        // at most its own length, the rest of its period was asleep.
        ResolveHeld(PresenceState::kAway);
        const TimeValue wake = std::clamp<TimeValue>(now - ActivityTick(elapseMs), start, now);
        if (wake > start) Push(Run{start, wake, 0, std::nullopt, PresenceState::kAsleep, true});
        start = wake;
    }

    Run run{start, now, CActivitySampler::CreditOf(elapseMs), std::nullopt, PresenceState::kActive,
            true};
    switch (seen.verdict) {
        case TickVerdict::kCredit:
            ResolveHeld(PresenceState::kActive);
            Drain();
            // The day check comes before the window is read, as it always has: a change of
            // date saves first and the new date's first tick is the window after the save.
            if (m_runs.empty() && !m_bSaving) CheckDay(now);
            run.window = m_sampler.ReadForeground();
            break;
        case TickVerdict::kHold:
            run.decided = false;
            run.window = m_sampler.ReadForeground();
            break;
        case TickVerdict::kAway:
            ResolveHeld(PresenceState::kAway);
            run.state = PresenceState::kAway;
            run.window = m_sampler.ReadForeground();
            break;
        case TickVerdict::kLocked:
        case TickVerdict::kAsleep:
            // The lock screen is no window of the user's: nothing about it is read.
            ResolveHeld(PresenceState::kAway);
            run.state = seen.verdict == TickVerdict::kLocked ? PresenceState::kLocked
                                                             : PresenceState::kAsleep;
            break;
    }
    // A window the user's rules skip leaves no trace of the tick: no table, no timeline.
    const bool windowRead =
        seen.verdict != TickVerdict::kLocked && seen.verdict != TickVerdict::kAsleep;
    if (!(windowRead && m_sampler.lastSkipped())) Push(std::move(run));
    Drain();
}

void CDayCycle::CommitHeld() {
    ResolveHeld(PresenceState::kActive);
    if (!busy()) Drain();
}

std::vector<HeldRun> CDayCycle::HeldRuns() const {
    std::vector<HeldRun> held;
    for (const Run& run : m_runs) {
        if (!run.decided) held.push_back(HeldRun{run.start, run.end, run.seconds, run.window});
    }
    return held;
}

void CDayCycle::ResumeHeld(const std::vector<HeldRun>& runs) {
    TimeValue last = std::numeric_limits<TimeValue>::min();
    for (const HeldRun& held : runs) {
        if (held.start < last || held.end < held.start || held.end > m_tCurrent) continue;
        last = held.end;
        Push(Run{held.start, held.end, held.seconds, held.window, PresenceState::kActive, false});
        m_bDecideResumed = true;
    }
}

void CDayCycle::CopyTablesWithHeld(UsageTablePair& tables) const {
    for (const auto& [key, seconds] : m_tables.caption.entries()) tables.caption.Add(key, seconds);
    for (const auto& [key, seconds] : m_tables.program.entries()) tables.program.Add(key, seconds);
    for (const Run& run : m_runs) {
        if (run.decided || !run.window || !SameDate(run.end, m_tLastSave)) continue;
        tables.caption.Add(run.window->caption, run.seconds);
        tables.program.Add(run.window->program, run.seconds);
    }
}

void CDayCycle::SetAwayAfterMinutes(int minutes) {
    m_nAwayAfterMinutes = std::clamp(minutes, 0, kMaxAwayAfterMinutes);
    if (m_nAwayAfterMinutes == 0) CommitHeld();
}

TimeValue CDayCycle::ActivityTick(std::int32_t elapseMs) {
    return std::max<TimeValue>(1, elapseMs / 1000);
}

TimeValue CDayCycle::TickStart(TimeValue now, std::int32_t elapseMs, bool slept) const {
    // Ticks follow one another without gaps; a tick much later than its period (the program
    // stood still in a message box, or the wall clock jumped) covers only its own length, unless
    // the machine slept in between, which fills the gap.
    const TimeValue tick = ActivityTick(elapseMs);
    TimeValue start = m_tLastTick;
    if (!slept && now - start > 2 * tick + 1) start = now - tick;
    return std::min(start, now);
}

void CDayCycle::Push(Run run) {
    if (!run.decided && !m_runs.empty()) {
        Run& last = m_runs.back();
        if (!last.decided && last.end == run.start && last.window == run.window &&
            SameDate(last.end, run.end)) {
            last.end = run.end;
            last.seconds = WrappingAdd(last.seconds, run.seconds);
            return;
        }
    }
    m_runs.push_back(std::move(run));
}

void CDayCycle::ResolveHeld(PresenceState state) {
    for (Run& run : m_runs) {
        if (run.decided) continue;
        run.decided = true;
        run.state = state;
    }
}

void CDayCycle::Drain() {
    while (!m_runs.empty() && m_runs.front().decided) {
        Run& run = m_runs.front();
        // Each run is credited under its own date: a run from before midnight still goes to the
        // tables of the date it ran on.
        if (!SameDate(run.end, m_tLastSave)) {
            if (busy()) return;
            CheckDay(run.end);
        }
        const bool credited = run.state == PresenceState::kActive && run.window;
        if (credited) {
            m_tables.caption.Add(run.window->caption, run.seconds);
            m_tables.program.Add(run.window->program, run.seconds);
        }
        if (m_pTimeline != nullptr) {
            TimelinePiece piece{run.start, run.end, run.state, credited ? run.seconds : 0, {}, {}};
            if (run.window) {
                piece.caption = run.window->caption;
                piece.program = run.window->program;
            }
            m_pTimeline->Add(piece);
        }
        m_runs.pop_front();
    }
}

bool CDayCycle::SaveNow() {
    if (busy()) return false;
    Drain();
    // Held ticks keep the tables on their date until they are decided.
    if (m_runs.empty()) CheckDay(m_clock.Now());
    if (busy()) return false;
    BusyScope busy(m_bSaving);
    m_store.SaveDay(m_tables, m_tLastSave);
    if (m_pTimeline != nullptr) m_pTimeline->Flush();
    return true;
}

bool CDayCycle::SameDate(TimeValue a, TimeValue b) const {
    // A time that cannot be converted counts as year, month and day 0.
    const LocalTime da = m_clock.ToLocal(a).value_or(LocalTime{});
    const LocalTime db = m_clock.ToLocal(b).value_or(LocalTime{});
    return da.year == db.year && da.month == db.month && da.day == db.day;
}

void CDayCycle::CheckDay(TimeValue now) {
    if (SameDate(now, m_tLastSave)) return;
    BusyScope busy(m_bChangingDate);
    m_store.SaveDay(m_tables, m_tLastSave);
    m_tables.caption.Clear();
    m_tables.program.Clear();
    m_tLastSave = now;
    if (m_pTimeline != nullptr) m_pTimeline->Flush();
    // The new date may already have files (the clock was set back or corrected): carry them
    // on, as a start on that date would, so the next save does not overwrite their seconds.
    m_store.LoadDay(m_tables, now);
}

}  // namespace vesmar
