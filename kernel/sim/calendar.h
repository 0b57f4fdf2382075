// Calendar dates for period reports: a model may give the date its hour 0 falls on, and reports
// then split a run into days, weeks (Monday to Sunday) or months of that calendar (proleptic
// Gregorian, no time zones or daylight saving: every day has 24 hours).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornax::sim {

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the days of the month
  bool operator==(const CalendarDate&) const = default;
};

// "2026-01-01"; std::nullopt unless the text is such a date that exists (years 1 to 9999).
std::optional<CalendarDate> parseDate(std::string_view text);
std::string formatDate(const CalendarDate& date);

// Days since 1970-01-01, and back.
long daysFromCivil(const CalendarDate& date);
CalendarDate civilFromDays(long days);

// 1 for Monday to 7 for Sunday.
int weekday(long days);

}  // namespace vornax::sim
