// Statistics of recorded series, lookups in a run's results, and the text of log entries and of
// the summary.
#include "kernel/sim/results.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornax::sim {

// Gathers statistics one value at a time, looks up recorded series and summary values by name, and
// forms the text of numbers, CSV fields and log entries. RunningStatistics needs no stored values:
// add updates sums and extremes, and result derives the mean. Values 1, 3, 5 at a step of 1 h give
// an integral of 2 + 4 = 6 and a mean of 3. Failed lookups throw with the list of known names.
void RunningStatistics::add(double value) {
  if (s_.count == 0) {
    s_.first = s_.min = s_.max = value;
  } else {
    s_.integral += 0.5 * (s_.last + value) * step_h_;
  }
  ++s_.count;
  s_.last = value;
  nan_ = nan_ || std::isnan(value);
  s_.min = std::min(s_.min, value);
  s_.max = std::max(s_.max, value);
  sum_ += value;
}

Statistics RunningStatistics::result() const {
  Statistics s = s_;
  // Without values the statistics stay at zero, and the division below is avoided.
  if (s.count == 0) return s;
  s.mean = sum_ / static_cast<double>(s.count);
  // std::min and std::max can pass over a NaN, so the flag decides, not the stored extremes.
  if (nan_) {
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    s.min = s.max = s.mean = s.integral = notANumber;
  }
  return s;
}

Statistics statisticsOf(const std::vector<double>& values, double step_h) {
  RunningStatistics running(step_h);
  for (double v : values) running.add(v);
  return running.result();
}

void IterationCounts::add(int passes) {
  ++steps;
  total += passes;
  most = std::max(most, passes);
}

std::string formatNumber(double value) {
  return fmt::format("{}", value);
}

std::string readableNumber(double value) {
  std::string text = formatNumber(value);
  // Up to 10 characters stay exact: 0.125 is kept, while 123456789.5 has 11 and becomes
  // 1.23457e+08.
  return text.size() <= 10 ? text : fmt::format("{:.6g}", value);
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote is written twice, so a "b" becomes "a ""b""" in the file.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string counted(long count, std::string_view noun) {
  // Adds a plain s for every count but 1, 0 included, so the noun must form its plural that way.
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

std::string LogEntry::format() const {
  std::string where = unit > 0 ? fmt::format("unit {} '{}' (type {})", unit, unitName, type)
                               : std::string("solver");
  return fmt::format("t = {} h, {}, {}: {}, {}: {}{}", readableNumber(time_h), callKindName(call),
                     where, severity, what, text, context.empty() ? "" : " [" + context + "]");
}

namespace {
std::string knownNames(const RunResult& result) {
  std::string names;
  for (const Series& s : result.series) names += (names.empty() ? "" : ", ") + s.name;
  return names.empty() ? "none" : names;
}
}  // namespace

bool RunResult::has(std::string_view name) const {
  // The same test as in at, so a name that passes here does not throw there.
  return std::any_of(series.begin(), series.end(),
                     [&](const Series& s) { return s.name == name || s.alias == name; });
}

const Series& RunResult::at(std::string_view name) const {
  for (const Series& s : series) {
    // The first match wins when two series share a name or alias.
    if (s.name == name || s.alias == name) return s;
  }
  throw std::out_of_range(
      fmt::format("'{}' was not recorded; recorded are {}", name, knownNames(*this)));
}

double RunResult::summaryValue(std::string_view name) const {
  for (const SummaryValue& v : summary) {
    if (v.name == name) return v.value;
  }
  std::string names;
  for (const SummaryValue& v : summary) names += (names.empty() ? "" : ", ") + v.name;
  throw std::out_of_range(fmt::format("the summary has no value '{}'; it has {}", name,
                                      names.empty() ? "none" : names));
}

}  // namespace vornax::sim
