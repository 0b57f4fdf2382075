// Period reports: with a calendar start date, the recorded values of a run by day, week (Monday to
// Sunday) or month: minimum, maximum and mean of the values recorded in each period, and for rates
// (power, heat, flow) their time integral over the period's part of the run. A period runs from
// its first hour up to the next period's first hour; the last value of a run that ends on a
// period's start belongs to the period it ends. Integrals are trapezoidal, with the values at a
// boundary between two recorded steps interpolated, so that the periods' integrals add up to the
// run's.
#pragma once

#include <string>
#include <vector>

#include "kernel/sim/display_units.h"
#include "kernel/sim/model.h"

namespace vornax::sim {

struct PeriodColumn {
  std::string name;
  DisplayUnit unit;  // the integral only for rates
};

struct PeriodValues {
  int count = 0;  // recorded values in the period
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  double integral = 0.0;  // in unit.integralUnit; rates only
};

struct PeriodRow {
  std::string label;     // "2026-01", "2026-W02", "2026-01-05"
  double start_h = 0.0;  // of the run's part in the period
  double end_h = 0.0;
  std::vector<PeriodValues> values;  // per column
};

struct PeriodReport {
  ReportPeriod period = ReportPeriod::Month;
  std::vector<PeriodColumn> columns;
  std::vector<PeriodRow> rows;
  bool empty() const { return rows.empty(); }
};

// "month", "week", "day"; and "monthly", "weekly", "daily".
const char* periodName(ReportPeriod period);
const char* periodAdjective(ReportPeriod period);

// Gathers a report row by row, as the recorder records them.
class PeriodAccumulator {
 public:
  PeriodAccumulator(const SimulationSettings& settings, std::vector<PeriodColumn> columns);
  // `values` as computed and `shown` as shown, one per column.
  void add(double time, const std::vector<double>& values, const std::vector<double>& shown);
  PeriodReport finish();

 private:
  void openPeriod(double time);
  void closePeriod();
  void addSample(const std::vector<double>& shown);
  void addIntegral(double from, double to, const std::vector<double>& a,
                   const std::vector<double>& b);
  double nextBoundary(double time) const;
  std::string labelAt(double time) const;

  SimulationSettings settings_;
  PeriodReport report_;
  PeriodRow current_;
  std::vector<double> sums_;
  double currentEnd_ = 0.0;  // the next period's first hour
  bool started_ = false;
  bool pending_ = false;  // a value at currentEnd_ waits for the next value to say its period
  double lastTime_ = 0.0;
  std::vector<double> lastValues_, lastShown_;
};

// The report's CSV: one row per period, for each value its min, max, mean and (rates) integral.
std::string formatPeriodCsv(const PeriodReport& report);
// The report as the table the summary prints.
std::string formatPeriodTable(const PeriodReport& report);
// The CSV beside a results file: "plant.csv" -> "plant-monthly.csv".
std::string periodReportPath(const std::string& resultsFile, ReportPeriod period);

}  // namespace vornax::sim
