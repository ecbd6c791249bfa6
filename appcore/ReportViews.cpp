/*
 * Turns the window's requests (a cell click, a step, home) into report models and keeps the view
 * shown in m_shown. Today's day view is built from the live tables with the held ticks; every
 * longer or past view first saves through the session, then reads the files. StepView holds the
 * stepping rule apart from the session and the files.
 */
#include "appcore/ReportViews.h"

#include "report/CalendarDate.h"
#include "report/PageLook.h"

namespace vesmar {

std::optional<ShownView> StepView(const ShownView& shown, int direction, const LocalTime& today) {
    // A current view ends today, so it steps from today rather than from its stored last date; a
    // week shown as current steps back to PreviousPeriodLast(week, today).
    const LocalTime last = shown.current ? today : shown.last;
    if (direction < 0)
        return ShownView{shown.period, PreviousPeriodLast(shown.period, last), false};
    // A zero direction, or a forward step from the current view, gives no view.
    if (direction == 0 || shown.current) return std::nullopt;
    const LocalTime next = NextPeriodLast(shown.period, last);
    // By day numbers, so a step landing on or past today becomes the current view instead of a
    // period that runs beyond the latest tick.
    if (DayNumber(next) >= DayNumber(today)) return ShownView{shown.period, today, true};
    return ShownView{shown.period, next, false};
}

CReportViews::CReportViews(CRecordingSession& session, const IClock& clock)
    : m_session(session), m_clock(clock) {}

std::optional<LocalTime> CReportViews::Today() const {
    const CDayCycle* cycle = m_session.dayCycle();
    if (cycle == nullptr) return std::nullopt;
    return m_clock.ToLocal(cycle->current());
}

std::optional<ReportModel> CReportViews::ShowCurrent(Period period) {
    const CDayCycle* cycle = m_session.dayCycle();
    if (cycle == nullptr) return std::nullopt;
    if (period == Period::kDay) {
        // Today fails only without a cycle, which was ruled out above, so value_or never takes
        // effect here.
        m_shown = {period, Today().value_or(LocalTime{}), true};
        // The ticks held back while the away threshold decides show as credited: the click that
        // asked for the view is input, which credits them at the next tick.
        UsageTablePair tables;
        cycle->CopyTablesWithHeld(tables);
        return TodayReport(tables.caption, tables.program, cycle->current(), m_clock);
    }
    // The save runs first so that the period report reads files that hold the live tables.
    m_session.Save(SaveOrigin::kUser);
    m_shown = {period, Today().value_or(LocalTime{}), true};
    return PeriodReport(period, cycle->current(), m_clock, m_session.location(),
                        m_session.logFiles());
}

std::optional<ReportModel> CReportViews::OpenCell(std::u16string_view elementId) {
    const PageCell* cell = PageCellOf(elementId);
    if (cell == nullptr || cell->action == CellAction::kOption) return std::nullopt;
    return ShowCurrent(cell->period);
}

std::optional<ReportModel> CReportViews::Step(int direction) {
    const std::optional<LocalTime> today = Today();
    if (!today) return std::nullopt;
    const std::optional<ShownView> next = StepView(m_shown, direction, *today);
    if (!next) return std::nullopt;
    // A step into today's period goes through ShowCurrent, so a day view is again built from the
    // live tables.
    if (next->current) return ShowCurrent(next->period);
    m_session.Save(SaveOrigin::kUser);
    m_shown = *next;
    return PeriodReport(next->period, PeriodDates(next->period, next->last), m_session.location(),
                        m_session.logFiles());
}

}  // namespace vesmar
