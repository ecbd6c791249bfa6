// Keeps the two live tables tied to one local date: loads that date's files at start, saves and
// empties the tables when the date changes, and saves them at checkpoints and at exit, always
// under the date they belong to.
#pragma once

#include <cstdint>

#include "platform/Clock.h"
#include "recording/ActivitySampler.h"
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

class CDayCycle {
  public:
    // All three must outlive the cycle.
    CDayCycle(const IClock& clock, IDayStore& store, CActivitySampler& sampler);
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

  private:
    bool SameDate(TimeValue a, TimeValue b) const;
    void CheckDay(TimeValue now);

    const IClock& m_clock;
    IDayStore& m_store;
    CActivitySampler& m_sampler;
    UsageTablePair m_tables;  // the live tables
    TimeValue m_tCurrent = 0;
    TimeValue m_tLastSave = 0;
    bool m_bSaving = false;        // a save of the tables' own date (checkpoint, view, exit)
    bool m_bChangingDate = false;  // the start's load, or a change of date's save and load
};

}  // namespace vesmar
