// A plant model as read from its YAML file: the simulation settings, the data files, the units
// with their parameters and the sources of their inputs, what to record and the summary. The
// loader checks everything that can be checked before any call and throws ModelError with every
// problem found, each naming the file, line and column, the unit and the fix. The format is
// described in docs/model-format.md.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/catalogue.h"
#include "kernel/sim/calendar.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/time_series.h"

namespace vornax::data {
class Table;
}

namespace vornax {
class ComponentLibrary;
}

namespace vornax::sim {

// A place in the model file; line and column count from 1 (0: the file as a whole).
struct SourcePosition {
  std::string file;
  int line = 0;
  int column = 0;
};

struct Problem {
  SourcePosition where;
  std::string unit;  // name of the unit concerned, or ""
  std::string message;
  std::string fix;  // what to do about it, or ""
  // "model.yaml:12:7: unit 'v2': the message. Fix: the fix."
  std::string format() const;
};

// A problem of a whole file or setting (no line of its own). Built member by member: GCC 12 finds
// a string of the nested braced list "maybe uninitialized" (-Wmaybe-uninitialized) in the Release
// build.
inline Problem fileProblem(std::string file, std::string message, std::string fix = {}) {
  Problem problem;
  problem.where.file = std::move(file);
  problem.message = std::move(message);
  problem.fix = std::move(fix);
  return problem;
}

class ModelError : public std::runtime_error {
 public:
  explicit ModelError(std::vector<Problem> problems);
  const std::vector<Problem>& problems() const { return problems_; }

 private:
  std::vector<Problem> problems_;
};

// An output of a unit: unit index (from 0, in model order) and output number (from 1).
struct OutputRef {
  int unit = -1;
  int output = 0;
  bool operator==(const OutputRef&) const = default;
};

// A name used in an expression and what it stands for.
struct ExpressionName {
  std::string name;
  OutputRef output;  // unit -1 for `time` and the weather
  // A column of the weather (`weather.dry_bulb`): its column and time column in Model::weather.
  int weatherColumn = -1;
  int weatherTimeColumn = 0;
};

struct InputSource {
  enum class Kind { Constant, Connection, Expression, Series };
  Kind kind = Kind::Constant;
  int number = 0;    // input number, from 1
  std::string name;  // the descriptor's name of the input, or "" when none is known
  double constant = 0.0;
  OutputRef from;  // a connection
  bool allowUnitMismatch = false;
  std::string expression;
  std::vector<ExpressionName> names;  // of the expression
  std::shared_ptr<const TimeSeries> series;
  int timeColumn = 0;
  int valueColumn = 0;
  double scale = 1.0;  // series values are multiplied by it
  std::optional<double> initial;
  SourcePosition where;
};

// The named inputs or outputs of a unit, read-only. Units of one type with the same parameters
// share one list: a model of 200,000 valves holds the valve's names once, not 200,000 times.
class PortNames {
 public:
  PortNames() = default;
  // Implicit: a unit's names are assigned from the expanded interface.
  PortNames(std::vector<NamedVariable> names)
      : names_(std::make_shared<const std::vector<NamedVariable>>(std::move(names))) {}

  const std::vector<NamedVariable>& list() const { return names_ ? *names_ : none(); }
  operator const std::vector<NamedVariable>&() const { return list(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const NamedVariable& operator[](std::size_t i) const { return list()[i]; }
  const NamedVariable& at(std::size_t i) const { return list().at(i); }
  auto begin() const { return list().begin(); }
  auto end() const { return list().end(); }

 private:
  static const std::vector<NamedVariable>& none() {
    static const std::vector<NamedVariable> empty;
    return empty;
  }
  std::shared_ptr<const std::vector<NamedVariable>> names_;
};

struct UnitModel {
  std::string name;
  int type = 0;
  VornaxEntryPoint entry = nullptr;
  const VornaxDescriptor* descriptor = nullptr;
  std::vector<double> parameters;
  // Inputs by number: inputs[i] is input i + 1; an input the model does not give has number 0.
  std::vector<InputSource> inputs;
  SourcePosition where;
  SourcePosition parametersWhere;
  SourcePosition inputsWhere;
  // The descriptor's names of the unit's inputs and outputs (empty without a descriptor).
  PortNames inputNames;
  PortNames outputNames;
  // The component's streams as its library declares them (kernel/sim/streams.h); empty when none.
  std::span<const VornaxStream> streams;
};

// A recorded value: a unit output or an expression.
struct Record {
  std::string name;  // "unit.output" (the descriptor's name where there is one) or the given name
  bool isExpression = false;
  OutputRef output;
  std::string expression;
  std::vector<ExpressionName> names;
  // For expressions: the unit of the values (a unit code, a unit or a free label), or "-".
  std::string unitLabel;
  // The unit to show the values in ("MW"), converted from the unit of the output's code or from
  // unitLabel; "" shows them in that unit.
  std::string displayUnit;
  SourcePosition where;
  SourcePosition unitWhere;  // of `unit:`, or the record
};

// A named value computed after the run from the statistics of recorded values.
struct SummaryItem {
  std::string name;
  std::string expression;  // as written
  // The unit to show: converted from the unit of the value when that is known (a lone statistic
  // of a recorded value, or computed_in), else a free label.
  std::string unitLabel;
  std::string computedIn;  // the unit code or unit of the expression's value, or ""
  // The expression with each statistic call replaced by a variable, and those variables.
  std::string compiled;
  struct Statistic {
    std::string variable;  // in `compiled`
    std::string function;  // mean, integral, min, max, first, last
    int record = 0;        // index into Model::records
  };
  std::vector<Statistic> statistics;
  SourcePosition where;
  SourcePosition unitWhere;  // of `unit:`, or the item
};

// The state of the surroundings the exergy of a stream is measured from.
struct DeadState {
  double temperature_C = 15.0;
  double pressure_kPa = 101.325;
};

// How the solver speeds up the substitution of loop inputs within a step.
enum class Acceleration { None, Wegstein };

// The periods of a period report.
enum class ReportPeriod { Day, Week, Month };

struct SimulationSettings {
  double start_h = 0.0;
  double stop_h = 0.0;
  double step_h = 1.0;
  double tolerance = 0.001;
  int maxIterations = 100;
  Acceleration acceleration = Acceleration::None;
  // The date hour 0 falls on: the summary then reports each period of `period`.
  std::optional<CalendarDate> startDate;
  ReportPeriod period = ReportPeriod::Month;
  // `dead_state:` given: the exergy of every stream and the exergy account of every step.
  std::optional<DeadState> deadState;
  // Number of steps after the start time; the results have stepCount() + 1 rows.
  int stepCount() const;
  double timeOfStep(int k) const { return start_h + k * step_h; }
};

struct WeatherSeries;
struct DesignSpec;

struct Model {
  std::string path;       // the model file as given
  std::string directory;  // relative paths in the model start here
  SimulationSettings simulation;
  std::map<int, std::string> dataFiles;  // logical unit -> absolute path
  // The same files as the loader read them, so that a run does not parse them again.
  std::map<int, std::shared_ptr<const data::Table>> dataTables;
  std::vector<UnitModel> units;
  std::vector<Record> records;
  std::vector<SummaryItem> summary;
  std::string resultsFile;  // absolute; "" when the model names none
  std::string logFile;
  bool recordResidual = false;  // outputs: residual: a column with each step's accepted residual
  // The overrides applied after loading, "key=value" in the order given (overrides.h).
  std::vector<std::string> overrides;
  // The weather section (weather_source.h), or nullptr; its warnings (values filled in) and
  // notices (the file repeating), which a run logs at its start.
  std::shared_ptr<const WeatherSeries> weather;
  std::vector<Problem> warnings;
  std::vector<Problem> notices;
  // The `design:` section (design_section.h), or null when the file has none.
  std::shared_ptr<const DesignSpec> design;

  // Index from 0, or -1.
  int unitIndex(const std::string& name) const;
  // "unit.output" of an output reference, by descriptor name where there is one.
  std::string outputName(const OutputRef& ref) const;
};

// Reads and checks a model file. Throws ModelError with every problem found.
Model loadModel(const std::string& path, const ComponentSource& components);
Model loadModel(const std::string& path, const ComponentLibrary& library);
// The same for a model given as text; `path` names it in messages and relative paths start in its
// folder.
Model parseModel(const std::string& text, const std::string& path,
                 const ComponentSource& components);

}  // namespace vornax::sim
