// Which view a window shows and its report: the period (a day, a week, seven days or a month),
// the last date shown, and whether it is the current one. A cell of the page opens the current
// period; a step moves back or forward by the period's own unit and stops at the current period.
// Both programs hold one of these and only draw what it gives them.
#pragma once

#include <optional>
#include <string_view>

#include "appcore/RecordingSession.h"
#include "platform/Clock.h"
#include "report/Period.h"
#include "report/ReportModel.h"

namespace vesmar {

struct ShownView {
    Period period = Period::kDay;
    LocalTime last;       // the last date shown (year, month and day)
    bool current = true;  // the period that ends today: it follows the latest tick's date
};

// The view one step from shown, back (direction < 0) or forward (direction > 0), by the
// period's own unit (PreviousPeriodLast, NextPeriodLast). A step forward that reaches today's
// period gives the current view; from the current view there is none. today is the latest
// tick's date.
std::optional<ShownView> StepView(const ShownView& shown, int direction, const LocalTime& today);

class CReportViews {
  public:
    // session and clock must outlive this.
    CReportViews(CRecordingSession& session, const IClock& clock);
    CReportViews(const CReportViews&) = delete;
    CReportViews& operator=(const CReportViews&) = delete;

    // The current period: today's from the live tables, a longer one saved first (the day check
    // runs then, so the tables go to the files of the date they belong to) and read from the
    // files up to the latest tick's date. Nothing before the session has started.
    std::optional<ReportModel> ShowCurrent(Period period);

    // What a click on the page element id opens: its cell's current period. Nothing for an id
    // that is no view's cell (the options are the window's to open).
    std::optional<ReportModel> OpenCell(std::u16string_view elementId);

    // One step back or forward from the shown view (StepView); a past period is read from the
    // files, after a save as for the current ones. Nothing when there is no step.
    std::optional<ReportModel> Step(int direction);

    // The current period of the shown view's kind.
    std::optional<ReportModel> Home() { return ShowCurrent(m_shown.period); }

    const ShownView& shown() const { return m_shown; }

  private:
    std::optional<LocalTime> Today() const;

    CRecordingSession& m_session;
    const IClock& m_clock;
    ShownView m_shown;
};

}  // namespace vesmar
