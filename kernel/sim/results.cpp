// Statistics of recorded series, lookups in a run's results, and the text of log entries and of
// the summary.
#include "kernel/sim/results.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornax::sim {

Statistics statisticsOf(const std::vector<double>& values, double step_h) {
  Statistics s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  s.first = values.front();
  s.last = values.back();
  s.min = values.front();
  s.max = values.front();
  double sum = 0.0;
  bool nan = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    nan = nan || std::isnan(v);
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
    sum += v;
    if (i > 0) s.integral += 0.5 * (values[i - 1] + v) * step_h;
  }
  s.mean = sum / static_cast<double>(values.size());
  if (nan) {
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    s.min = s.max = s.mean = s.integral = notANumber;
  }
  return s;
}

std::string formatNumber(double value) {
  return fmt::format("{}", value);
}

std::string LogEntry::format() const {
  std::string where = unit > 0 ? fmt::format("unit {} '{}' (type {})", unit, unitName, type)
                               : std::string("solver");
  return fmt::format("t = {} h, {}, {}: {}, {}: {}", formatNumber(time_h), callKindName(call),
                     where, severity, what, text);
}

namespace {
std::string knownNames(const RunResult& result) {
  std::string names;
  for (const Series& s : result.series) names += (names.empty() ? "" : ", ") + s.name;
  return names.empty() ? "none" : names;
}
}  // namespace

bool RunResult::has(std::string_view name) const {
  return std::any_of(series.begin(), series.end(),
                     [&](const Series& s) { return s.name == name || s.alias == name; });
}

const Series& RunResult::at(std::string_view name) const {
  for (const Series& s : series) {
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

namespace {
std::string cell(double value) {
  return fmt::format("{:.6g}", value);
}
}  // namespace

std::string formatSummary(const RunResult& result, const Model& model) {
  const SimulationSettings& s = model.simulation;
  std::string text;
  const int rows = static_cast<int>(result.times.size());
  text += fmt::format("{}: {} of {} steps computed (t = {} to {} h, step {} h) in {:.3f} s\n",
                      model.path, rows, s.stepCount() + 1, formatNumber(s.start_h),
                      formatNumber(s.stop_h), formatNumber(s.step_h), result.wallSeconds);
  if (!result.iterations.empty()) {
    long total = 0;
    int most = 0;
    for (int n : result.iterations) {
      total += n;
      most = std::max(most, n);
    }
    text += fmt::format("iterations per step: mean {:.2f}, max {}\n",
                        static_cast<double>(total) / static_cast<double>(result.iterations.size()),
                        most);
    const double steps = static_cast<double>(result.iterations.size());
    text += fmt::format("service calls per step: steam {:.1f}, moist air {:.1f}, data {:.1f}\n",
                        static_cast<double>(result.steamPropertyCalls) / steps,
                        static_cast<double>(result.moistAirPropertyCalls) / steps,
                        static_cast<double>(result.interpolationCalls) / steps);
  }
  if (!result.series.empty() && rows > 0) {
    std::size_t width = 5;
    for (const Series& series : result.series) width = std::max(width, series.header().size());
    text += fmt::format("{:<{}}  {:>12}  {:>12}  {:>12}  {:>14}\n", "value", width, "min", "max",
                        "mean", "integral (·h)");
    for (const Series& series : result.series) {
      const Statistics& st = series.statistics;
      text += fmt::format("{:<{}}  {:>12}  {:>12}  {:>12}  {:>14}\n", series.header(), width,
                          cell(st.min), cell(st.max), cell(st.mean), cell(st.integral));
    }
  }
  for (const SummaryValue& v : result.summary) {
    text += fmt::format("{} = {:.6g}{}\n", v.name, v.value, v.unit.empty() ? "" : " " + v.unit);
  }
  text += fmt::format("warnings: {}, errors: {}, non-converged steps: {}\n", result.warnings,
                      result.errors, result.nonConvergedSteps);
  if (!result.completed) text += "stopped: " + result.stopReason + "\n";
  return text;
}

}  // namespace vornax::sim
