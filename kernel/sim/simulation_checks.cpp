/*
 * Validates the numbers and texts that control a run, one group of settings per function, and
 * stops at the first problem found in a group. An empty optional means the setting is accepted;
 * otherwise the caller gets a message and a suggested fix, and nothing is thrown here. The
 * functions do not call each other, so the order is up to the caller: the calendar check reads the
 * start date that setStartDate stores, and the series check presumes start and stop times that
 * already passed checkRunTimes.
 */
#include "kernel/sim/simulation_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "kernel/sim/results.h"

namespace vornax::sim {

std::optional<SettingProblem> checkRunTimes(const SimulationSettings& s) {
  // Written as a negated comparison so that a NaN step fails too; this must come first because the
  // step is a divisor below.
  if (!(s.step_h > 0.0) || !std::isfinite(s.step_h)) {
    return SettingProblem{"step",
                          fmt::format("the time step is {} h; it must be above 0", s.step_h),
                          "give a step such as 1 (hour)"};
  }
  // Equal start and stop pass: the run then has zero steps, and the solver still computes its
  // initial state.
  if (!(s.stop_h >= s.start_h) || !std::isfinite(s.stop_h) || !std::isfinite(s.start_h)) {
    return SettingProblem{
        "stop",
        fmt::format("the stop time {} h lies before the start time {} h", s.stop_h, s.start_h),
        "give a stop time at or after the start time"};
  }
  const double steps = (s.stop_h - s.start_h) / s.step_h;
  const double whole = std::round(steps);
  // Tested before divisibility, so a quotient that overflowed to infinity is also caught here. For
  // 8760 h the smallest step suggested is 8760 / 1e8 = 8.76e-05 h.
  if (whole > kMaxSteps) {
    return SettingProblem{
        "step",
        fmt::format("the time step {} h makes {:.0f} steps of the run from {} to {} h; a run "
                    "takes at most {:.0f} steps",
                    s.step_h, steps, s.start_h, s.stop_h, kMaxSteps),
        fmt::format("use a step of at least {:.9g} h, or a shorter run",
                    (s.stop_h - s.start_h) / kMaxSteps)};
  }
  // The quotient is rarely exact in floating point, so a relative slack is allowed, with a floor
  // of 1e-9 for short runs. A run of 10 h with a step of 3 h gives 3.33 against 3 and is refused.
  if (std::fabs(steps - whole) > 1e-9 * std::max(1.0, steps)) {
    // The nearest whole count gives the suggestion: 10 h / 3 = 3.33333 h. The lower bound of 1
    // avoids dividing by zero when the step is over twice the run: 1 h with a step of 4 h rounds
    // to 0 steps and suggests 1 h.
    const double suggestion = (s.stop_h - s.start_h) / std::max(1.0, std::round(steps));
    return SettingProblem{
        "step",
        fmt::format("the time step {} h does not divide the run from {} to {} h ({:.4g} steps)",
                    s.step_h, s.start_h, s.stop_h, steps),
        fmt::format("use a step that divides the run, such as {:.6g} h", suggestion)};
  }
  return std::nullopt;
}

std::optional<SettingProblem> checkWholeNumber(const std::string& what, double x,
                                               const std::string& text) {
  // NaN differs from itself and is refused here; infinity equals its floor and falls to the
  // magnitude check below.
  if (x != std::floor(x)) {
    return SettingProblem{"", fmt::format("{} must be a whole number, not {}", what, text),
                          "write a whole number"};
  }
  if (std::fabs(x) > kLargestWholeNumber) {
    return SettingProblem{
        "",
        fmt::format("{} is {}, beyond the largest whole number a model takes "
                    "({:.0f})",
                    what, text, kLargestWholeNumber),
        fmt::format("write a whole number of at most {:.0f}", kLargestWholeNumber)};
  }
  return std::nullopt;
}

std::optional<SettingProblem> checkTolerance(double tolerance) {
  // The sign is not checked, because a negative tolerance means an absolute one.
  if (std::isfinite(tolerance)) return std::nullopt;
  return SettingProblem{
      "tolerance", "the tolerance must be finite",
      "give a relative tolerance such as 0.001, or a negative value for an absolute one"};
}

std::optional<SettingProblem> checkDeadState(const DeadState& dead) {
  // Both bounds are exclusive, and NaN fails the negated test.
  if (!(dead.temperature_C > -273.15 && dead.temperature_C < 2000.0)) {
    return SettingProblem{
        "temperature",
        fmt::format("the dead-state temperature {} °C is not a temperature of surroundings",
                    readableNumber(dead.temperature_C)),
        kDeadStateFix};
  }
  if (!(dead.pressure_kPa > 0.0)) {
    return SettingProblem{"pressure",
                          fmt::format("the dead-state pressure {} kPa must be above 0",
                                      readableNumber(dead.pressure_kPa)),
                          kDeadStateFix};
  }
  return std::nullopt;
}

std::optional<SettingProblem> checkMaxIterations(int maxIterations) {
  if (maxIterations >= 2) return std::nullopt;
  return SettingProblem{"max_iterations",
                        fmt::format("max_iterations is {}, but a step converges only on its second "
                                    "pass or later (a pass whose inputs did not change)",
                                    maxIterations),
                        "give at least 2"};
}

std::optional<SettingProblem> setStartDate(SimulationSettings& s, const std::string& text) {
  const auto date = parseDate(text);
  if (!date) {
    return SettingProblem{"start_date",
                          fmt::format("start_date '{}' is not a date of the form YYYY-MM-DD", text),
                          "write the date hour 0 falls on, e.g. 'start_date: 2026-01-01'"};
  }
  // Stored only after parsing succeeded, so a bad text leaves the earlier date in place.
  s.startDate = date;
  return std::nullopt;
}

std::optional<SettingProblem> setPeriod(SimulationSettings& s, const std::string& text) {
  // The match is exact, so 'Month' is refused and the period stays as it was.
  if (text == "day") {
    s.period = ReportPeriod::Day;
  } else if (text == "week") {
    s.period = ReportPeriod::Week;
  } else if (text == "month") {
    s.period = ReportPeriod::Month;
  } else {
    return SettingProblem{"period", fmt::format("period is day, week or month, not '{}'", text),
                          "write 'period: month' (the default with a start date)"};
  }
  return std::nullopt;
}

std::optional<SettingProblem> checkCalendar(const SimulationSettings& s, bool periodGiven) {
  // A start date without a period passes; only a period given explicitly needs the date.
  if (!periodGiven || s.startDate) return std::nullopt;
  return SettingProblem{"period", "a period report needs the date hour 0 falls on",
                        "add 'start_date: YYYY-MM-DD' to the simulation section"};
}

std::optional<SettingProblem> checkSeriesCoverage(const TimeSeries& series, int timeColumn,
                                                  const SimulationSettings& s) {
  // Only the first and last times are compared, so the column must be rising and hold at least one
  // value.
  const auto& times = series.values(timeColumn);
  // The slack scales with the run length and absorbs rounding in the file's times: 8.76e-06 h for
  // a run of 8760 h.
  const double slack = 1e-9 * std::max(1.0, std::fabs(s.stop_h - s.start_h));
  if (times.front() <= s.start_h + slack && times.back() >= s.stop_h - slack) return std::nullopt;
  return SettingProblem{
      "stop",
      fmt::format("the time series '{}' covers {} to {} h (column '{}'), but the run goes from {} "
                  "to {} h",
                  series.name(), times.front(), times.back(),
                  series.columnNames()[static_cast<std::size_t>(timeColumn)], s.start_h, s.stop_h),
      "extend the file over the whole run, or shorten the run"};
}

}  // namespace vornax::sim
