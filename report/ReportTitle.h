// The title lines of the views, without their markup.
#pragma once

#include <cstdint>
#include <string>

#include "report/Period.h"

namespace vesmar {

// "Logging time of 2027-3-5 is 1 hour 0 min" and
// "Logging time from 2027-2-26 to 2027-3-5 is 1 hour 0 min".
std::u16string DayTitleText(const LocalTime& date, std::int64_t seconds);
std::u16string PeriodTitleText(const DateRange& dates, std::int64_t seconds);

}  // namespace vesmar
