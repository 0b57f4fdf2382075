// What a run produces: the recorded series (one value per completed step, the start time
// included) with their statistics, the named summary values, the run log of every report and
// solver message, and the counts and timings of the run. Also the text forms of these for the
// results file, the log file and the summary printed at the end of a run.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sim/exergy.h"
#include "kernel/sim/model.h"
#include "kernel/sim/period_report.h"
#include "kernel/sim/streams.h"

namespace vornax::sim {

struct Statistics {
  int count = 0;  // number of values
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;      // arithmetic mean of the recorded values
  double integral = 0.0;  // trapezoidal time integral, value·h
  double first = 0.0;
  double last = 0.0;
};
// Statistics kept as the values arrive, so that a run of any length needs the same memory. A value
// that is not a number makes every statistic but first and last not a number.
class RunningStatistics {
 public:
  explicit RunningStatistics(double step_h = 1.0) : step_h_(step_h) {}
  void add(double value);
  Statistics result() const;

 private:
  double step_h_;
  Statistics s_;
  double sum_ = 0.0;
  bool nan_ = false;
};
// Statistics of values recorded every `step_h` hours.
Statistics statisticsOf(const std::vector<double>& values, double step_h);

struct Series {
  std::string name;   // "unit.output" (the descriptor's name where there is one) or the given name
  std::string alias;  // "unit.6" for a unit output; "" for an expression
  std::string unit;   // unit code of the output, the label of an expression, "-" when none
  std::vector<double> values;  // empty when the run kept no values (RunOptions::keepValues)
  Statistics statistics;
  // "name [unit]", the column header of the results file.
  std::string header() const { return name + " [" + unit + "]"; }
};

// One entry of the run log: a report of a unit (bad parameter or input, message, kernel error) or
// a message of the solver (unit 0).
struct LogEntry {
  double time_h = 0.0;
  CallKind call = CallKind::Iteration;
  int unit = 0;  // 0: the solver
  std::string unitName;
  int type = 0;
  std::string severity;  // "Fatal", "FATAL", "WARNING", "Warning", "NOTICE"
  std::string what;      // "bad input 3 (inlet_pressure)", "message", "kernel error", "solver"
  std::string text;
  // For a bad input: its value and where it came from, added after the unit's own text.
  std::string context;
  bool fatal = false;
  // "t = 5 h, computing call, unit 2 'v2' (type 596): Fatal, bad input 3 (inlet_pressure): ...
  // [input 3 was ... kPa, connected to ...]"
  std::string format() const;
};

struct SummaryValue {
  std::string name;
  std::string unit;
  double value = 0.0;
};

// The largest relative difference, over the steps and connected inputs of a run, between the value
// an input had in the last pass of its step and the value its source held at the end of the step:
// how far from a fixed point the accepted steps were, whatever the tolerance.
struct AcceptedResidual {
  double value = 0.0;
  double time_h = 0.0;
  int unit = 0;  // from 1; 0: no connected input was compared
  std::string unitName;
  int input = 0;          // from 1
  std::string inputName;  // the descriptor's name, or ""
};

// Passes per step over the completed steps.
struct IterationCounts {
  long steps = 0;
  long total = 0;
  int most = 0;
  void add(int passes);
};

struct RunResult {
  bool completed = false;     // every step computed, no fatal report
  bool interrupted = false;   // stopped by SIGINT or SIGTERM (RunOptions::interrupt)
  std::string stopReason;     // where and why the run stopped; "" when completed
  std::vector<double> times;  // empty when the run kept no values
  std::vector<Series> series;
  std::vector<SummaryValue> summary;
  std::vector<LogEntry> log;    // without kept values: the fatal entries only
  std::vector<int> iterations;  // passes of each completed step; empty when no values were kept
  IterationCounts passes;
  long completedSteps = 0;
  long rowsWritten = 0;  // complete rows in the results file
  AcceptedResidual residual;
  int warnings = 0;
  int errors = 0;
  int nonConvergedSteps = 0;
  int nonFiniteValues = 0;  // inputs, recorded values and summary values warned of as not finite
  double wallSeconds = 0.0;
  long steamPropertyCalls = 0;         // calls of the property and data services over the run
  long steamPropertyCacheLookups = 0;  // of the steam calls, those looked up in the cache
  long steamPropertyCacheHits = 0;     // and those answered from it
  long moistAirPropertyCalls = 0;
  long interpolationCalls = 0;
  // By day, week or month when the model gives a start date; the CSV of it, "" when none was
  // written.
  PeriodReport periods;
  std::string periodsFile;
  // The values of every stream at every kept step, and the exergy account (with a dead state).
  StreamRecord streams;
  ExergyResult exergy;

  // A recorded series by "unit.output", "unit.6" or the name of a recorded expression. Throws
  // std::out_of_range listing the recorded names.
  const Series& at(std::string_view name) const;
  bool has(std::string_view name) const;
  // A summary value by name; throws std::out_of_range listing the names.
  double summaryValue(std::string_view name) const;
};

// The summary printed at the end of a run: statistics of every recorded value, the summary
// values, the counts of warnings, errors and non-converged steps, iterations per step, wall time.
std::string formatSummary(const RunResult& result, const Model& model);
// "overrides: turbine.isentropic_efficiency=0.9 simulation.stop=8760", for the summary and the log.
std::string overridesLine(const Model& model);

// Numbers in results and logs: the shortest text that reads back to the same double.
std::string formatNumber(double value);
// Numbers in sentences: as formatNumber when that is short, else to 6 significant digits
// (0.705882 rather than 0.7058823529411765).
std::string readableNumber(double value);
// A field of a CSV file as RFC 4180 has it: as it is, or in double quotes (a quote doubled) when
// it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);
// "1 parameter", "3 parameters".
std::string counted(long count, std::string_view noun);

}  // namespace vornax::sim
