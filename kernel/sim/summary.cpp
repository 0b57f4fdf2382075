// The summary values of a model and the summary text of a run.
#include "kernel/sim/summary.h"

#include <fmt/format.h>

#include <algorithm>

#include "kernel/sim/display_units.h"
#include "kernel/sim/expression.h"
#include "kernel/sim/record_units.h"

namespace vornax::sim {

namespace {

// Any name other than the five tested here gives the last value, so "last" needs no test of its
// own.
double pick(const Statistics& s, const std::string& function) {
  if (function == "mean") return s.mean;
  if (function == "integral") return s.integral;
  if (function == "min") return s.min;
  if (function == "max") return s.max;
  if (function == "first") return s.first;
  return s.last;
}

// Six significant digits, with an exponent where the number is large or small: -1234567 becomes
// "-1.23457e+06", which just fills the 12 characters of a table column.
std::string cell(double value) {
  return fmt::format("{:.6g}", value);
}

// The time integral of a rate is a quantity of its own (kJ/h into kJ, kW into kWh); that of a
// temperature, a pressure or an efficiency means nothing, and its cell stays empty.
std::string integralCell(const Series& series) {
  // An empty result tells that the series' unit has no integral of its own. Otherwise the factor
  // turns the integral of the shown values into the unit that is printed after it.
  const std::optional<IntegralUnit> integral = integralOfShown(series.unit);
  if (!integral) return "";
  return cell(series.statistics.integral * integral->factor) + " " + integral->unit;
}

std::string residualLine(const AcceptedResidual& r) {
  // Unit 0 marks that no residual was recorded, so a real unit has to carry another number here.
  // The input's number is printed in either case, with its name added when there is one.
  if (r.unit == 0) return "largest accepted residual: none (no connected inputs)\n";
  const std::string input = r.inputName.empty()
                                ? fmt::format("input {}", r.input)
                                : fmt::format("input {} ({})", r.input, r.inputName);
  return fmt::format("largest accepted residual: {:.3g} at t = {} h, unit {} '{}' {}\n", r.value,
                     formatNumber(r.time_h), r.unit, r.unitName, input);
}

}  // namespace

// Works through the items in the order of the model's summary section. For each it picks the
// statistics its expression refers to, binds them to the expression's variables and evaluates it
// once.
std::vector<SummaryValue> computeSummary(const Model& model,
                                         const std::vector<Statistics>& recordStatistics,
                                         const std::vector<std::string>& recordBases) {
  std::vector<SummaryValue> values;
  // The planned length of the run in hours, from the settings and not from the steps computed, so
  // a run that stopped early still has its full duration in the expressions.
  double duration = model.simulation.stop_h - model.simulation.start_h;
  for (const SummaryItem& item : model.summary) {
    // Sized in full before the loop because bind is given the addresses of the elements. Appending
    // them one at a time could move them before evaluate runs.
    std::vector<double> picked(item.statistics.size());
    Expression expression(item.compiled);
    for (std::size_t k = 0; k < item.statistics.size(); ++k) {
      const auto& statistic = item.statistics[k];
      picked[k] =
          pick(recordStatistics[static_cast<std::size_t>(statistic.record)], statistic.function);
      expression.bind(statistic.variable, &picked[k]);
    }
    expression.bind("duration", &duration);
    const UnitChoice unit = summaryDisplayUnit(item, recordBases);
    const double value = expression.evaluate();
    // The conversion is applied to the result of the whole expression, not to its operands: the
    // expression itself works on the statistics as recorded. Without a display unit the item's own
    // label goes out with the unconverted value.
    if (unit.unit) {
      values.push_back({item.name, unit.unit->unit, unit.unit->conversion(value)});
    } else {
      values.push_back({item.name, item.unitLabel, value});
    }
  }
  return values;
}

// Gives the line without a newline, which the caller adds. With no overrides it would be the bare
// word "overrides:", so formatSummary tests for that first.
std::string overridesLine(const Model& model) {
  std::string text = "overrides:";
  for (const std::string& o : model.overrides) text += " " + o;
  return text;
}

std::string formatSummary(const RunResult& result, const Model& model) {
  const SimulationSettings& s = model.simulation;
  std::string text;
  if (result.interrupted) text += "INTERRUPTED: the run was stopped before its end\n";
  // The starting time is computed too, hence one more than stepCount: with a count of 24 a full
  // run reports 25 steps.
  text += fmt::format("{}: {} of {} computed (t = {} to {} h, step {} h) in {:.3f} s\n", model.path,
                      result.completedSteps, counted(s.stepCount() + 1, "step"),
                      readableNumber(s.start_h), readableNumber(s.stop_h), readableNumber(s.step_h),
                      result.wallSeconds);
  if (!model.overrides.empty()) text += overridesLine(model) + "\n";
  // Guards the divisions below: a run that stopped before its first step has no averages per step
  // and no residual to show.
  if (result.passes.steps > 0) {
    const double steps = static_cast<double>(result.passes.steps);
    text += fmt::format("iterations per step: mean {:.2f}, max {}\n",
                        static_cast<double>(result.passes.total) / steps, result.passes.most);
    text += fmt::format("service calls per step: steam {:.1f}, moist air {:.1f}, data {:.1f}\n",
                        static_cast<double>(result.steamPropertyCalls) / steps,
                        static_cast<double>(result.moistAirPropertyCalls) / steps,
                        static_cast<double>(result.interpolationCalls) / steps);
    text += residualLine(result.residual);
  }
  if (!result.series.empty() && result.completedSteps > 0) {
    // Starts at the length of the heading "value", so that the heading fits even when the series'
    // own headers are shorter.
    std::size_t width = 5;
    for (const Series& series : result.series) width = std::max(width, series.header().size());
    text += fmt::format("{:<{}}  {:>12}  {:>12}  {:>12}  {:>18}\n", "value", width, "min", "max",
                        "mean", "integral");
    for (const Series& series : result.series) {
      const Statistics& st = series.statistics;
      const std::string line =
          fmt::format("{:<{}}  {:>12}  {:>12}  {:>12}  {:>18}", series.header(), width,
                      cell(st.min), cell(st.max), cell(st.mean), integralCell(series));
      // An empty integral cell is padded to 18 blanks, which would leave trailing spaces in the
      // text; the line is cut after its last visible character.
      text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
  }
  for (const SummaryValue& v : result.summary) {
    // The unit brings its own leading space, so a value without a unit ends right after the
    // number.
    text += fmt::format("{} = {:.6g}{}\n", v.name, v.value, v.unit.empty() ? "" : " " + v.unit);
  }
  if (!result.periods.empty()) text += formatPeriodTable(result.periods);
  text += formatExergySummary(result.exergy);
  text += fmt::format("warnings: {}, errors: {}, non-converged steps: {}\n", result.warnings,
                      result.errors, result.nonConvergedSteps);
  if (result.nonFiniteValues > 0) {
    text += fmt::format("not finite: {} (inputs, recorded or summary values; see the log)\n",
                        counted(result.nonFiniteValues, "value"));
  }
  if (!result.completed) text += "stopped: " + result.stopReason + "\n";
  return text;
}

}  // namespace vornax::sim
