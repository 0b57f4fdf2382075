// Civil dates from day counts and back, after the well-known era-based algorithm: exact for every
// proleptic Gregorian date, without tables.
#include "kernel/sim/calendar.h"

#include <fmt/format.h>

#include <charconv>

namespace vornax::sim {

namespace {
bool isLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

bool digits(std::string_view text, int& value) {
  // from_chars accepts a leading minus and stops at the first non-digit, so both are checked: "1a"
  // and "-1" fail. Empty text fails on ec before front() is reached.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && text.front() != '-' &&
         text.front() != '+';
}
}  // namespace

std::optional<CalendarDate> parseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CalendarDate date;
  if (!digits(text.substr(0, 4), date.year) || !digits(text.substr(5, 2), date.month) ||
      !digits(text.substr(8, 2), date.day)) {
    return std::nullopt;
  }
  // The month is tested before daysInMonth() uses it.
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > daysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::string formatDate(const CalendarDate& date) {
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

long daysFromCivil(const CalendarDate& date) {
  // Years are counted from March, which puts the leap day last: February 2024 belongs to year
  // 2023.
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero; subtracting 399 rounds negative years down, so -1 falls in era
  // -1.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long m = date.month;
  const long dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days. For 1970-01-01, 4 * 146097 + 135080 - 719468 gives 0.
  return era * 146097 + dayOfEra - 719468;
}

CalendarDate civilFromDays(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long dayOfEra = days - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  // mp 0 is March and 9 December; 10 and 11 are January and February, which belong to the next
  // civil year.
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// Returns 1 for Monday to 7 for Sunday. Day 0 gives 4; day -4 gives remainder -1, shifted to 6,
// hence 7.
int weekday(long days) {
  // 1970-01-01 was a Thursday (4).
  const long shifted = (days + 3) % 7;
  return static_cast<int>(shifted < 0 ? shifted + 7 : shifted) + 1;
}

}  // namespace vornax::sim
