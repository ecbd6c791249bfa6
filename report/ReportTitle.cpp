/*
 * Writes the two title lines: a date as year-month-day without zero padding, followed by the
 * duration text of the given seconds.
 */
#include "report/ReportTitle.h"

#include <charconv>

#include "report/DurationText.h"

namespace vesmar {
namespace {

void AppendNumber(std::u16string& text, int value) {
    // Sixteen characters hold any 32-bit int, sign included; to_chars writes no terminator, so the
    // append takes the range up to end.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Year 2027, month 3 and day 5 give "2027-3-5".
void AppendDate(std::u16string& text, const LocalTime& date) {
    AppendNumber(text, date.year);
    text += u'-';
    AppendNumber(text, date.month);
    text += u'-';
    AppendNumber(text, date.day);
}

}  // namespace

std::u16string DayTitleText(const LocalTime& date, std::int64_t seconds) {
    std::u16string title = u"Logging time of ";
    AppendDate(title, date);
    title += u" is ";
    title += FormatDuration(seconds);
    return title;
}

std::u16string PeriodTitleText(const DateRange& dates, std::int64_t seconds) {
    std::u16string title = u"Logging time from ";
    AppendDate(title, dates.first);
    title += u" to ";
    AppendDate(title, dates.last);
    title += u" is ";
    title += FormatDuration(seconds);
    return title;
}

}  // namespace vesmar
