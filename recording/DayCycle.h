// Keeps the two live tables tied to one local date: loads that date's files at start, saves and
// empties the tables when the date changes, and saves them at checkpoints and at exit, always
// under the date they belong to.
//
// With a presence source it also leaves out the time nobody was there. Ticks after the last input
// are held back, neither credited nor written to the timeline, until the next input (then they
// are credited, in order, under their own dates) or the away threshold (then they are away). So
// the tables and the daily files never hold time away, not even between two saves, and nothing
// ever has to be taken back from a file already written, across midnight included. The cost is
// that the live tables lag behind by the held ticks while the user reads without touching
// anything; the held ticks are a few runs, one per focused window, whatever the threshold.
// HeldRuns lets the program store them at each save, and ResumeHeld hands those of a killed run
// to the next, whose first tick decides them as the threshold would have.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/Presence.h"
#include "platform/UptimeClock.h"
#include "recording/ActivitySampler.h"
#include "recording/AwayDecision.h"
#include "recording/Timeline.h"
#include "recording/UsageTable.h"

namespace vesmar {

// Where the day cycle keeps each date's two tables.
class IDayStore {
  public:
    virtual ~IDayStore() = default;

    // Writes both tables, Caption first, to the files of t's local date. May show messages.
    virtual void SaveDay(const UsageTablePair& tables, TimeValue t) = 0;

    // Merges the files of t's local date into the tables, Caption first; a missing file adds
    // nothing and says nothing. May show messages.
    virtual void LoadDay(UsageTablePair& tables, TimeValue t) = 0;
};

// A stretch of ticks held back, not yet credited nor away: one focused window (or none) on one
// date. Kept across a kill so that the next run can decide it.
struct HeldRun {
    TimeValue start = 0;
    TimeValue end = 0;
    std::int64_t seconds = 0;  // what its ticks credit if they count
    std::optional<WindowKeys> window;

    bool operator==(const HeldRun&) const = default;
};

// What the cycle may ask and tell besides the window system. Each may be null: without a presence
// source every tick counts; without the uptime clock only announced suspends are seen; without
// a timeline sink no timeline is kept. Each must outlive the cycle.
struct PresenceSources {
    IPresence* presence = nullptr;
    const IUptimeClock* uptime = nullptr;
    ITimelineSink* timeline = nullptr;
};

class CDayCycle {
  public:
    // All must outlive the cycle.
    CDayCycle(const IClock& clock, IDayStore& store, CActivitySampler& sampler,
              PresenceSources sources = {});
    CDayCycle(const CDayCycle&) = delete;
    CDayCycle& operator=(const CDayCycle&) = delete;

    // Start of recording: m_tCurrent = m_tLastSave = now, and the date's files are loaded.
    void Start();

    // One timer tick: m_tCurrent = now, the day check, then the sample. While a save of an
    // earlier step waits on a message box, the tick still samples into the tables as long as the
    // date has not changed; it returns at once when a change of date (or its load) is waiting,
    // or when the date has changed under the waiting save.
    void OnTimer(std::int32_t elapseMs);

    // Runs the day check, then saves both tables under the date they belong to. Used by the
    // periodic checkpoint, before a period view, and at exit. Returns false, without saving,
    // while an earlier save or load is still waiting on a message box.
    bool SaveNow();

    // Credits the ticks held back since the last input, as when input came back. For the end of
    // recording, before the last save: the threshold was not reached, so they count.
    void CommitHeld();

    // The ticks held back now, in time order.
    std::vector<HeldRun> HeldRuns() const;

    // After Start, before the first tick: the runs a killed run held back. They are held again
    // and the first tick decides them by DecideEarlierHeld; runs that are not in time order, or
    // run past now, are left out.
    void ResumeHeld(const std::vector<HeldRun>& runs);

    // Fills the empty tables with the live ones and the held ticks of their date, as the live
    // ones would be if input came now.
    void CopyTablesWithHeld(UsageTablePair& tables) const;

    // Minutes without input before time is away: 0 (off) or 1..60. Turning it off credits what
    // is held.
    void SetAwayAfterMinutes(int minutes);
    int awayAfterMinutes() const { return m_nAwayAfterMinutes; }

    // True while a save or load is in progress (its message box may be open).
    bool busy() const { return m_bSaving || m_bChangingDate; }

    const UsageTablePair& tables() const { return m_tables; }
    CUsageTable& captions() { return m_tables.caption; }
    CUsageTable& filenames() { return m_tables.program; }
    const CUsageTable& captions() const { return m_tables.caption; }
    const CUsageTable& filenames() const { return m_tables.program; }

    // The time of start-up, then of the latest tick: "now" for the statistics views.
    TimeValue current() const { return m_tCurrent; }
    // A time on the date the tables belong to.
    TimeValue lastSave() const { return m_tLastSave; }
    // What the latest tick found: credit (also before the first tick), hold, away, locked or
    // asleep.
    TickVerdict lastVerdict() const { return m_lastVerdict; }

  private:
    // Ticks in time order on their way to the tables and the timeline: consecutive held ticks of
    // one window and one date make one run.
    struct Run {
        TimeValue start = 0;
        TimeValue end = 0;
        std::int64_t seconds = 0;  // the credit of its ticks
        std::optional<WindowKeys> window;
        PresenceState state = PresenceState::kActive;
        bool decided = true;
    };

    bool SameDate(TimeValue a, TimeValue b) const;
    void CheckDay(TimeValue now);
    static TimeValue ActivityTick(std::int32_t elapseMs);
    TimeValue TickStart(TimeValue now, std::int32_t elapseMs, bool slept) const;
    void Push(Run run);
    void ResolveHeld(PresenceState state);
    void Drain();

    const IClock& m_clock;
    IDayStore& m_store;
    CActivitySampler& m_sampler;
    UsageTablePair m_tables;  // the live tables
    TimeValue m_tCurrent = 0;
    TimeValue m_tLastSave = 0;
    TimeValue m_tLastTick = 0;  // the end of the last tick's piece
    ITimelineSink* m_pTimeline;
    std::optional<CPresenceTracker> m_tracker;
    int m_nAwayAfterMinutes = kDefaultAwayAfterMinutes;
    TickVerdict m_lastVerdict = TickVerdict::kCredit;
    std::deque<Run> m_runs;
    bool m_bDecideResumed = false;  // the first tick decides the runs of a killed run
    bool m_bSaving = false;         // a save of the tables' own date (checkpoint, view, exit)
    bool m_bChangingDate = false;   // the start's load, or a change of date's save and load
};

}  // namespace vesmar
