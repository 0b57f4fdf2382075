// The recorded values of a run: one column per recorded unit output or expression (and the
// accepted residual when the model asks for it), written row by row to the results file as the
// steps complete, with running statistics, so that a run keeps no more than one row in memory
// unless its values are asked for.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/sim/display_units.h"
#include "kernel/sim/expression.h"
#include "kernel/sim/model.h"
#include "kernel/sim/output_file.h"
#include "kernel/sim/period_report.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

class Recorder {
 public:
  // What the recorder needs to know of the running network.
  struct Network {
    std::function<const double*(const OutputRef&)> output;    // where an output's value is
    std::function<std::string(const OutputRef&)> outputCode;  // its unit code, "" when none
    std::function<int(const OutputRef&)> outputCount;         // outputs of the unit of `ref`
    std::function<Expression*(const Record&)> compile;        // a recorded expression
    // Told once per column of a value that is not finite: "recorded value 'x': ... at t = 3 h".
    std::function<void(const std::string&)> nonFinite;
  };

  Recorder(const Model& model, bool keepValues);

  // The results file: checked now (before the units are called), created with the first row.
  void prepareFile(const std::string& path);
  // The columns of the model's records, then the residual column when the model asks for it.
  void build(const Network& network, const double* residual);
  // Appends one row; false when writing the results file failed.
  bool record(double time);
  OutputFile& file() { return file_; }

  // The series with their statistics (in the units they are shown in), and the statistics of each
  // of the model's records and the unit they are in (before any conversion, for the summary).
  std::vector<Series> takeSeries();
  std::vector<Statistics> recordStatistics() const;
  const std::vector<std::string>& recordBases() const { return recordBase_; }
  // The period report of the rows recorded (empty without a start date).
  PeriodReport takePeriods();
  std::vector<double> takeTimes() { return std::move(times_); }

 private:
  struct Column {
    Series series;
    const double* value = nullptr;
    Expression* expression = nullptr;
    OutputRef ref;
    DisplayUnit shownIn;   // series.unit, and the conversion from the values to it
    bool reported = true;  // in the period report (the residual is not)
    bool nonFiniteTold = false;
    RunningStatistics statistics;  // of the values as computed
    RunningStatistics shown;       // of the values as shown
  };
  void addOutput(const Network& network, const OutputRef& ref, const Record* record);
  Column column(const std::string& name, const UnitChoice& unit) const;
  int columnOf(const OutputRef& ref) const;
  // A recorded expression's value; ExpressionError names the record.
  double evaluate(Column& c) const;
  void writeHeader();
  void tellNonFinite(Column& c, double value, double time);

  const Model& model_;
  bool keepValues_;
  std::vector<Column> columns_;
  std::vector<int> recordColumn_;  // per record of the model
  std::vector<std::string> recordBase_;
  std::optional<PeriodAccumulator> periods_;
  std::vector<double> rowValues_, rowShown_;  // of the reported columns, reused row by row
  std::vector<double> rowComputed_;           // of every column, reused row by row
  std::vector<double> times_;
  OutputFile file_;
  std::function<void(const std::string&)> nonFinite_;
};

}  // namespace vornax::sim
