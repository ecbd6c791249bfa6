#include "recording/DayCycle.h"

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

CDayCycle::CDayCycle(const IClock& clock, IDayStore& store, CActivitySampler& sampler)
    : m_clock(clock), m_store(store), m_sampler(sampler) {}

void CDayCycle::Start() {
    const TimeValue now = m_clock.Now();
    m_tLastSave = now;
    m_tCurrent = now;
    BusyScope busy(m_bChangingDate);
    m_store.LoadDay(m_tables, now);
}

void CDayCycle::OnTimer(std::int32_t elapseMs) {
    if (m_bChangingDate) return;
    const TimeValue now = m_clock.Now();
    m_tCurrent = now;
    if (m_bSaving) {
        // A save's box is open, possibly for hours behind other windows. Its date's tables may
        // go on counting, since the next save that works writes them whole; a new date has to
        // wait for the box, as emptying the tables belongs after that save.
        if (!SameDate(now, m_tLastSave)) return;
    } else {
        CheckDay(now);
    }
    m_sampler.Sample(m_tables.caption, m_tables.program, elapseMs);
}

bool CDayCycle::SaveNow() {
    if (busy()) return false;
    CheckDay(m_clock.Now());
    BusyScope busy(m_bSaving);
    m_store.SaveDay(m_tables, m_tLastSave);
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
    // The new date may already have files (the clock was set back or corrected): carry them
    // on, as a start on that date would, so the next save does not overwrite their seconds.
    m_store.LoadDay(m_tables, now);
}

}  // namespace vesmar
