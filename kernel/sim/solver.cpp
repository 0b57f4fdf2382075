// The solver: drives every unit of a model through version signing, first call, start time, the
// time steps and the last call, and solves each step by successive substitution.
//
// After the first call the connections are resolved once into a flat table with one pointer per
// input to where its value is read: a unit's output, or a cache holding a constant, the value of a
// time series or an expression for the current step or pass. A pass over the units resolves
// each unit's inputs just before its call; a step has converged on a pass in which no input moved
// by more than the tolerance, so it takes two passes at least. Nothing is looked up by name and
// nothing is allocated during the steps, except for messages.
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "kernel/sim/expression.h"
#include "kernel/sim/simulation.h"

namespace vornax::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Inputs whose magnitude is below this are compared with the tolerance times this value: a relative
// test cannot settle on values near zero.
constexpr double kRelativeFloor = 1e-3;
// Moving inputs named in a non-convergence warning.
constexpr int kMoversListed = 10;

// Relative for a tolerance of 0 or above, absolute |tol| for a negative one: the convention the
// components are told through GETCONVERGENCETOLERANCE.
class ConvergenceTest {
 public:
  explicit ConvergenceTest(double tolerance)
      : relative_(tolerance >= 0.0), tolerance_(std::fabs(tolerance)) {}
  bool unchanged(double before, double now) const noexcept {
    if (before == now) return true;
    const double change = std::fabs(now - before);
    const bool within =
        relative_
            ? change <= tolerance_ * std::max({std::fabs(before), std::fabs(now), kRelativeFloor})
            : change <= tolerance_;
    return within || (std::isnan(before) && std::isnan(now));
  }

 private:
  bool relative_;
  double tolerance_;
};

// A file written as the run goes, flushed at least once a second and when the run ends.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { close(); }

  void open(const std::string& path, const char* what) {
    if (path.empty()) return;
    std::error_code ignored;  // a folder that cannot be made shows as a file that cannot be opened
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
      throw std::runtime_error(
          fmt::format("cannot write the {} '{}': {}", what, path, std::strerror(errno)));
    }
    lastFlush_ = Clock::now();
  }
  bool isOpen() const { return file_ != nullptr; }
  fmt::memory_buffer& buffer() { return buffer_; }
  // Hands the buffer to the file; flushes when a second has passed since the last flush.
  void commit() {
    if (!file_) {
      buffer_.clear();
      return;
    }
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
    const auto now = Clock::now();
    if (now - lastFlush_ > std::chrono::seconds(1)) {
      std::fflush(file_);
      lastFlush_ = now;
    }
  }
  void flush() {
    commit();
    if (file_) std::fflush(file_);
  }
  // Closes and removes the file (nothing was run).
  void discard() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(path_.c_str());
  }
  void close() {
    if (!file_) return;
    flush();
    std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  fmt::memory_buffer buffer_;
  Clock::time_point lastFlush_;
};

// An input that reads an expression of unit outputs: evaluated into its cache at every resolution.
struct ExpressionInput {
  int expression = 0;
  double* cache = nullptr;
};

// An input with an initial value, which it takes until `released` is set.
struct InitialInput {
  double* target = nullptr;
  double value = 0.0;
  const char* released = nullptr;
};

// Where one unit's inputs come from: input i reads *sources[first + i]; its expression inputs and
// initial values are listed apart, so the common case is a plain copy.
struct UnitInputs {
  double* targets = nullptr;
  std::size_t count = 0;
  std::size_t first = 0;  // into the flat list of sources
  std::size_t firstExpression = 0, endExpression = 0;
  std::size_t firstInitial = 0, endInitial = 0;
};

// A value that changes with the step only: a time series or an expression of time.
struct StepSource {
  double* cache = nullptr;
  int expression = -1;  // or a series:
  SeriesReader reader{empty(), empty()};
  double scale = 1.0;
  static const std::vector<double>& empty() {
    static const std::vector<double> none{0.0};
    return none;
  }
};

struct Mover {
  std::size_t unit = 0;
  std::size_t input = 0;
  double before = 0.0;
  double now = 0.0;
};

struct Column {
  Series series;
  const double* source = nullptr;
  int expression = -1;
  OutputRef ref;
};

enum class Pass { Start, FirstOfRun, Normal, Last };

std::string describeReportKind(const Report& report, const UnitModel* unit) {
  switch (report.kind) {
    case Report::Kind::BadParameter:
      return fmt::format("bad parameter {}", report.index);
    case Report::Kind::BadInput: {
      const auto at = static_cast<std::size_t>(report.index - 1);
      if (unit && report.index >= 1 && at < unit->inputNames.size()) {
        return fmt::format("bad input {} ({})", report.index, unit->inputNames[at].name);
      }
      return fmt::format("bad input {}", report.index);
    }
    case Report::Kind::Message:
      return "message";
    case Report::Kind::KernelError:
      return "kernel error";
  }
  return "report";
}

class Simulator {
 public:
  Simulator(const Model& model, const RunOptions& options)
      : model_(model), options_(options), test_(model.simulation.tolerance) {}

  RunResult run() {
    started_ = Clock::now();
    results_.open(options_.resultsFile, "results file");
    logFile_.open(options_.logFile, "run log");
    writeLogHeader();
    createUnits();
    round(CallKind::VersionSigning);
    round(CallKind::FirstCall);
    if (kernel_.errorFound()) {
      stop("at the first call");
    } else {
      std::vector<Problem> errors, warnings;
      checkDeclarations(errors, warnings);
      if (!errors.empty()) {
        round(CallKind::LastCall);
        if (logFile_.isOpen()) {
          for (const Problem& e : errors) {
            fmt::format_to(std::back_inserter(logFile_.buffer()), "{}\n", e.format());
          }
        }
        results_.discard();
        logFile_.close();
        throw ModelError(errors);
      }
      for (const Problem& w : warnings) solverMessage("WARNING", w.format(), CallKind::FirstCall);
      try {
        simulate();
      } catch (const std::exception& e) {
        solverMessage("Fatal", fmt::format("internal error: {}", e.what()), CallKind::Iteration);
        stop("by an internal error");
      }
    }
    kernel_.time = lastTime_;
    round(CallKind::LastCall);
    return finish();
  }

  CheckResult check() {
    CheckResult check;
    createUnits();
    round(CallKind::VersionSigning);
    round(CallKind::FirstCall);
    if (!kernel_.errorFound()) {
      checkDeclarations(check.errors, check.warnings);
      if (check.errors.empty()) {
        buildNetwork();
        startTime();
      }
    }
    check.fatalReport = kernel_.errorFound();
    round(CallKind::LastCall);
    check.reports = std::move(log_);
    return check;
  }

 private:
  // --- units and calls ---
  void createUnits() {
    const SimulationSettings& s = model_.simulation;
    kernel_.time = lastTime_ = s.start_h;
    kernel_.timeStep = s.step_h;
    kernel_.tolerance = s.tolerance;
    kernel_.setKeepReports(false);
    kernel_.setSteamPropertyCache(options_.steamPropertyCache);
    kernel_.onReport = [this](const Report& report) { logReport(report); };
    for (const auto& [lu, path] : model_.dataFiles) kernel_.dataFiles().assign(lu, path);
    for (const UnitModel& m : model_.units) {
      Unit& unit = kernel_.addUnit(m.type, m.entry, m.parameters, m.name);
      unit.suppliedInputs = static_cast<int>(m.inputs.size());
      units_.push_back(&unit);
    }
    computed_.assign(units_.size(), 0);
  }

  void round(CallKind kind) {
    for (Unit* unit : units_) kernel_.call(*unit, kind);
  }

  // --- checks after the first call ---
  std::string inputLabel(const UnitModel& m, int number) const {
    const auto at = static_cast<std::size_t>(number - 1);
    if (at < m.inputNames.size())
      return fmt::format("input {} ({})", number, m.inputNames[at].name);
    return fmt::format("input {}", number);
  }

  void checkDeclarations(std::vector<Problem>& errors, std::vector<Problem>& warnings) {
    for (std::size_t u = 0; u < units_.size(); ++u) {
      checkCounts(model_.units[u], units_[u]->declared, errors);
      checkCodesDeclared(model_.units[u], units_[u]->declared, warnings);
    }
    for (std::size_t u = 0; u < units_.size(); ++u) checkConnections(u, errors);
    for (const Record& record : model_.records) {
      if (!record.isExpression && record.output.output > 0) {
        checkOutputExists(record.output, record.where, "", "record", errors);
      }
      for (const ExpressionName& name : record.names) {
        if (name.output.unit >= 0) {
          checkOutputExists(name.output, record.where, "", "record " + record.name, errors);
        }
      }
    }
  }

  void checkCounts(const UnitModel& m, const Declarations& d, std::vector<Problem>& errors) {
    const std::string type = fmt::format("type {}", m.type);
    const int givenParameters = static_cast<int>(m.parameters.size());
    if (d.parameters < 0 || d.inputs < 0 || d.outputs < 0) {
      errors.push_back(
          {m.where, m.name,
           fmt::format("{} declared no count of its {} at the first call", type,
                       d.parameters < 0 ? "parameters" : (d.inputs < 0 ? "inputs" : "outputs")),
           "the component is faulty; report it to its author"});
      return;
    }
    if (d.parameters != givenParameters) {
      errors.push_back(
          {m.parametersWhere, m.name,
           fmt::format("the unit is given {} parameter{}, but {} declared {} at its first call",
                       givenParameters, givenParameters == 1 ? "" : "s", type, d.parameters),
           fmt::format("give {} parameters (see 'vornax describe {}')", d.parameters, m.type)});
    }
    const int givenInputs = static_cast<int>(std::count_if(
        m.inputs.begin(), m.inputs.end(), [](const InputSource& in) { return in.number > 0; }));
    std::string missing;
    for (int number = 1; number <= d.inputs; ++number) {
      const auto at = static_cast<std::size_t>(number - 1);
      if (at >= m.inputs.size() || m.inputs[at].number == 0) {
        missing += (missing.empty() ? "; not given: " : ", ") + inputLabel(m, number);
      }
    }
    if (d.inputs != givenInputs || !missing.empty()) {
      errors.push_back(
          {m.inputsWhere, m.name,
           fmt::format("the unit is given {} input{}, but {} declared {} at its first call{}",
                       givenInputs, givenInputs == 1 ? "" : "s", type, d.inputs, missing),
           fmt::format("give {} inputs (see 'vornax describe {}')", d.inputs, m.type)});
    }
  }

  void checkCodesDeclared(const UnitModel& m, const Declarations& d,
                          std::vector<Problem>& warnings) {
    auto missing = [&](const std::vector<std::string>& codes, const char* what) {
      std::string list;
      for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i].empty()) list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
      }
      if (!list.empty()) {
        warnings.push_back(
            {m.where, m.name,
             fmt::format("type {} declared no unit code for {} {}", m.type, what, list),
             "the connections to these are not checked; report it to the component's author"});
      }
    };
    missing(d.inputUnits, "input");
    missing(d.outputUnits, "output");
  }

  bool checkOutputExists(const OutputRef& ref, const SourcePosition& where, const std::string& unit,
                         const std::string& context, std::vector<Problem>& errors) {
    const Unit& source = *units_[static_cast<std::size_t>(ref.unit)];
    if (ref.output <= source.declared.outputs) return true;
    errors.push_back(
        {where, unit,
         fmt::format("{}: unit '{}' (type {}) has {} outputs, so there is no output {}", context,
                     source.name, source.type, std::max(source.declared.outputs, 0), ref.output),
         fmt::format("use an output from 1 to {}", std::max(source.declared.outputs, 0))});
    return false;
  }

  void checkConnections(std::size_t u, std::vector<Problem>& errors) {
    const UnitModel& m = model_.units[u];
    const Unit& unit = *units_[u];
    if (unit.declared.inputs < static_cast<int>(m.inputs.size())) return;
    for (const InputSource& in : m.inputs) {
      const std::string label = inputLabel(m, in.number);
      for (const ExpressionName& name : in.names) {
        if (name.output.unit >= 0) checkOutputExists(name.output, in.where, m.name, label, errors);
      }
      if (in.number == 0 || in.kind != InputSource::Kind::Connection) continue;
      if (!checkOutputExists(in.from, in.where, m.name, label, errors)) continue;
      const Unit& source = *units_[static_cast<std::size_t>(in.from.unit)];
      const std::string& to = unit.declared.inputUnits[static_cast<std::size_t>(in.number - 1)];
      const std::string& from =
          source.declared.outputUnits[static_cast<std::size_t>(in.from.output - 1)];
      if (to.empty() || from.empty() || to == from || in.allowUnitMismatch) continue;
      const std::string fromName = model_.outputName(in.from);
      errors.push_back({in.where, m.name,
                        fmt::format("{}, unit code \"{}\", is connected to {}, unit code \"{}\"",
                                    label, to, fromName, from),
                        fmt::format("connect an output with code \"{}\", or write {{from: {}, "
                                    "allow_unit_mismatch: true}} if the connection is intended",
                                    to, fromName)});
    }
  }

  // --- the network ---
  const double* outputOf(const OutputRef& ref) const {
    return &units_[static_cast<std::size_t>(ref.unit)]
                ->outputs[static_cast<std::size_t>(ref.output - 1)];
  }

  int compile(const std::string& text, const std::vector<ExpressionName>& names) {
    Expression expression(text);
    for (const ExpressionName& name : names) {
      expression.bind(name.name, name.output.unit < 0 ? &time_ : outputOf(name.output));
    }
    expression.evaluate();  // finishes the compilation now, not in the first step
    expressions_.push_back(std::move(expression));
    return static_cast<int>(expressions_.size()) - 1;
  }

  static bool readsOutputs(const std::vector<ExpressionName>& names) {
    return std::any_of(names.begin(), names.end(),
                       [](const ExpressionName& n) { return n.output.unit >= 0; });
  }

  void buildNetwork() {
    std::size_t total = 0;
    for (const UnitModel& m : model_.units) total += m.inputs.size();
    cache_.assign(total, 0.0);
    sources_.clear();
    sources_.reserve(total);
    unitInputs_.clear();
    for (std::size_t u = 0; u < units_.size(); ++u) {
      const UnitModel& m = model_.units[u];
      UnitInputs inputs;
      inputs.targets = units_[u]->inputs.data();
      inputs.count = m.inputs.size();
      inputs.first = sources_.size();
      inputs.firstExpression = expressionInputs_.size();
      inputs.firstInitial = initialInputs_.size();
      for (std::size_t i = 0; i < m.inputs.size(); ++i) {
        addSource(m.inputs[i], inputs.targets[i]);
      }
      inputs.endExpression = expressionInputs_.size();
      inputs.endInitial = initialInputs_.size();
      unitInputs_.push_back(inputs);
    }
    movers_.reserve(total);
  }

  void addSource(const InputSource& in, double& target) {
    double* cache = &cache_[sources_.size()];
    const double* source = cache;
    const char* released = &startDone_;
    switch (in.kind) {
      case InputSource::Kind::Constant:
        *cache = in.constant;
        break;
      case InputSource::Kind::Connection:
        source = outputOf(in.from);
        released = &computed_[static_cast<std::size_t>(in.from.unit)];
        break;
      case InputSource::Kind::Expression: {
        const int expression = compile(in.expression, in.names);
        if (readsOutputs(in.names)) {
          expressionInputs_.push_back({expression, cache});
        } else {
          StepSource step;
          step.cache = cache;
          step.expression = expression;
          stepSources_.push_back(step);
        }
        break;
      }
      case InputSource::Kind::Series: {
        StepSource step;
        step.cache = cache;
        step.reader =
            SeriesReader(in.series->values(in.timeColumn), in.series->values(in.valueColumn));
        step.scale = in.scale;
        stepSources_.push_back(step);
        break;
      }
    }
    if (in.initial) initialInputs_.push_back({&target, *in.initial, released});
    sources_.push_back(source);
  }

  void updateStepSources() {
    for (StepSource& s : stepSources_) {
      *s.cache = s.expression >= 0 ? expressions_[static_cast<std::size_t>(s.expression)].evaluate()
                                   : s.scale * s.reader.at(time_);
    }
  }

  // Resolves the inputs of unit u; true when one moved by more than the tolerance.
  template <Pass kPass>
  bool resolveInputs(std::size_t u) {
    const UnitInputs& in = unitInputs_[u];
    for (std::size_t e = in.firstExpression; e < in.endExpression; ++e) {
      ExpressionInput& x = expressionInputs_[e];
      *x.cache = expressions_[static_cast<std::size_t>(x.expression)].evaluate();
    }
    bool moved = false;
    const double* const* sources = sources_.data() + in.first;
    for (std::size_t i = 0; i < in.count; ++i) {
      const double value = *sources[i];
      const double before = in.targets[i];
      in.targets[i] = value;
      if (!test_.unchanged(before, value)) {
        moved = true;
        if constexpr (kPass == Pass::Last) movers_.push_back({u, i, before, value});
      }
    }
    if constexpr (kPass == Pass::Start || kPass == Pass::FirstOfRun) {
      // The first pass never ends a step, so its moved flag may ignore the initial values.
      for (std::size_t k = in.firstInitial; k < in.endInitial; ++k) {
        const InitialInput& initial = initialInputs_[k];
        if (!*initial.released) *initial.target = initial.value;
      }
    }
    return moved;
  }

  // --- results ---
  void addColumn(const OutputRef& ref) {
    for (const Column& c : columns_) {
      if (c.expression < 0 && c.ref == ref) return;
    }
    Column column;
    column.ref = ref;
    column.source = outputOf(ref);
    column.series.name = model_.outputName(ref);
    column.series.alias =
        fmt::format("{}.{}", model_.units[static_cast<std::size_t>(ref.unit)].name, ref.output);
    const std::string& code = units_[static_cast<std::size_t>(ref.unit)]
                                  ->declared.outputUnits[static_cast<std::size_t>(ref.output - 1)];
    column.series.unit = code.empty() ? "-" : code;
    columns_.push_back(std::move(column));
  }

  int columnOf(const OutputRef& ref) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c].expression < 0 && columns_[c].ref == ref) return static_cast<int>(c);
    }
    return -1;
  }

  void buildColumns() {
    recordColumn_.assign(model_.records.size(), -1);
    for (std::size_t r = 0; r < model_.records.size(); ++r) {
      const Record& record = model_.records[r];
      if (record.isExpression) {
        Column column;
        column.expression = compile(record.expression, record.names);
        column.series.name = record.name;
        column.series.unit = record.unitLabel;
        recordColumn_[r] = static_cast<int>(columns_.size());
        columns_.push_back(std::move(column));
      } else if (record.output.output == 0) {
        const int outputs = units_[static_cast<std::size_t>(record.output.unit)]->declared.outputs;
        for (int o = 1; o <= outputs; ++o) addColumn({record.output.unit, o});
      } else {
        addColumn(record.output);
        recordColumn_[r] = columnOf(record.output);
      }
    }
    // Room for every row of ordinary runs; very long ones grow as they go.
    const std::size_t rows =
        std::min<std::size_t>(static_cast<std::size_t>(model_.simulation.stepCount()) + 1, 1 << 20);
    for (Column& c : columns_) c.series.values.reserve(rows);
    times_.reserve(rows);
    iterations_.reserve(rows);
    if (!results_.isOpen()) return;
    auto& out = results_.buffer();
    fmt::format_to(std::back_inserter(out), "time [h]");
    for (const Column& c : columns_)
      fmt::format_to(std::back_inserter(out), ",{}", c.series.header());
    out.push_back('\n');
    results_.flush();
  }

  void recordRow() {
    times_.push_back(time_);
    for (Column& c : columns_) {
      const double value = c.expression >= 0
                               ? expressions_[static_cast<std::size_t>(c.expression)].evaluate()
                               : *c.source;
      c.series.values.push_back(value);
    }
    if (!results_.isOpen()) return;
    auto& out = results_.buffer();
    fmt::format_to(std::back_inserter(out), "{}", time_);
    for (const Column& c : columns_)
      fmt::format_to(std::back_inserter(out), ",{}", c.series.values.back());
    out.push_back('\n');
    results_.commit();
  }

  // --- the run ---
  void startTime() {
    time_ = kernel_.time = model_.simulation.start_h;
    updateStepSources();
    for (std::size_t u = 0; u < units_.size(); ++u) {
      resolveInputs<Pass::Start>(u);
      kernel_.call(*units_[u], CallKind::StartTime);
    }
    startDone_ = 1;
  }

  void simulate() {
    buildNetwork();
    buildColumns();
    startTime();
    if (kernel_.errorFound()) {
      stop("at start time");
      return;
    }
    const int steps = model_.simulation.stepCount();
    for (int k = 0; k <= steps; ++k) {
      if (!step(k)) return;
      showProgress(k, steps);
    }
    clearProgress();
  }

  // One time step; false when the run stops.
  bool step(int k) {
    time_ = kernel_.time = lastTime_ = model_.simulation.timeOfStep(k);
    updateStepSources();
    const int limit = model_.simulation.maxIterations;
    int pass = 0;
    bool converged = false;
    while (!converged && pass < limit) {
      ++pass;
      const Pass kind = (k == 0 && pass == 1) ? Pass::FirstOfRun
                        : pass == limit       ? Pass::Last
                                              : Pass::Normal;
      bool moved = false;
      for (std::size_t u = 0; u < units_.size(); ++u) {
        switch (kind) {
          case Pass::FirstOfRun:
            moved |= resolveInputs<Pass::FirstOfRun>(u);
            break;
          case Pass::Last:
            moved |= resolveInputs<Pass::Last>(u);
            break;
          default:
            moved |= resolveInputs<Pass::Normal>(u);
        }
        kernel_.call(*units_[u], CallKind::Iteration);
        computed_[u] = 1;
        if (kernel_.errorFound()) {
          stop("during the computing calls");
          return false;
        }
      }
      converged = pass >= 2 && !moved;
    }
    if (!converged) warnNotConverged(pass);
    round(CallKind::EndOfStep);
    iterations_.push_back(pass);
    recordRow();
    if (kernel_.errorFound()) {
      stop("at the end of the time step");
      return false;
    }
    return true;
  }

  void warnNotConverged(int passes) {
    ++nonConverged_;
    std::string moving;
    const int listed = std::min(static_cast<int>(movers_.size()), kMoversListed);
    for (int i = 0; i < listed; ++i) {
      const Mover& m = movers_[static_cast<std::size_t>(i)];
      const UnitModel& unit = model_.units[m.unit];
      moving += fmt::format("{}unit {} '{}' {}: {} then {}", i > 0 ? "; " : "", m.unit + 1,
                            unit.name, inputLabel(unit, static_cast<int>(m.input) + 1),
                            formatNumber(m.before), formatNumber(m.now));
    }
    if (static_cast<int>(movers_.size()) > listed) {
      moving += fmt::format("; and {} more", movers_.size() - static_cast<std::size_t>(listed));
    }
    solverMessage("WARNING",
                  fmt::format("the step did not converge in {} iterations; the run goes on with "
                              "the last values. Still moving (last two values): {}",
                              passes, moving),
                  CallKind::Iteration);
    movers_.clear();
  }

  void stop(const char* when) {
    if (stopped_) return;
    stopped_ = true;
    std::string reason = fmt::format("the run stopped {}", when);
    if (firstFatal_ >= 0) reason += ": " + log_[static_cast<std::size_t>(firstFatal_)].format();
    reason += fmt::format(" ({} steps completed before)", times_.size());
    stopReason_ = reason;
  }

  RunResult finish() {
    clearProgress();
    RunResult result;
    result.completed = !stopped_;
    result.stopReason = stopReason_;
    result.times = std::move(times_);
    for (Column& c : columns_) {
      c.series.statistics = statisticsOf(c.series.values, model_.simulation.step_h);
      result.series.push_back(std::move(c.series));
    }
    columns_.clear();
    result.iterations = std::move(iterations_);
    result.nonConvergedSteps = nonConverged_;
    if (!result.times.empty()) computeSummary(result);
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - started_).count();
    result.steamPropertyCalls = kernel_.serviceCalls(Service::Steam);
    result.moistAirPropertyCalls = kernel_.serviceCalls(Service::MoistAir);
    result.interpolationCalls = kernel_.serviceCalls(Service::Interpolation);
    result.warnings = warnings_;
    result.errors = errors_;
    result.log = std::move(log_);
    writeLogFooter(result);
    results_.close();
    logFile_.close();
    return result;
  }

  static double pick(const Statistics& s, const std::string& function) {
    if (function == "mean") return s.mean;
    if (function == "integral") return s.integral;
    if (function == "min") return s.min;
    if (function == "max") return s.max;
    if (function == "first") return s.first;
    return s.last;
  }

  void computeSummary(RunResult& result) {
    double duration = model_.simulation.stop_h - model_.simulation.start_h;
    for (const SummaryItem& item : model_.summary) {
      std::vector<double> values(item.statistics.size());
      Expression expression(item.compiled);
      for (std::size_t k = 0; k < item.statistics.size(); ++k) {
        const auto& statistic = item.statistics[k];
        const int column = recordColumn_[static_cast<std::size_t>(statistic.record)];
        values[k] =
            pick(result.series[static_cast<std::size_t>(column)].statistics, statistic.function);
        expression.bind(statistic.variable, &values[k]);
      }
      expression.bind("duration", &duration);
      result.summary.push_back({item.name, item.unitLabel, expression.evaluate()});
    }
  }

  // --- the log ---
  void logReport(const Report& report) {
    LogEntry entry;
    entry.time_h = report.time;
    entry.call = report.call;
    entry.unit = report.unit;
    entry.type = report.type;
    const UnitModel* unit = report.unit >= 1 && report.unit <= static_cast<int>(model_.units.size())
                                ? &model_.units[static_cast<std::size_t>(report.unit - 1)]
                                : nullptr;
    if (unit) entry.unitName = unit->name;
    entry.severity = report.severity;
    entry.what = describeReportKind(report, unit);
    entry.text = report.text;
    entry.fatal = isFatal(report);
    addLog(std::move(entry));
  }

  void solverMessage(const char* severity, std::string text, CallKind call) {
    LogEntry entry;
    entry.time_h = kernel_.time;
    entry.call = call;
    entry.severity = severity;
    entry.what = "solver";
    entry.text = std::move(text);
    entry.fatal = std::strcmp(severity, "Fatal") == 0;
    addLog(std::move(entry));
  }

  void addLog(LogEntry entry) {
    if (entry.fatal) {
      ++errors_;
      if (firstFatal_ < 0) firstFatal_ = static_cast<int>(log_.size());
    } else if (entry.severity == "WARNING" || entry.severity == "Warning") {
      ++warnings_;
    }
    if (logFile_.isOpen()) {
      clearProgress();
      fmt::format_to(std::back_inserter(logFile_.buffer()), "{}\n", entry.format());
      logFile_.commit();
    }
    if (options_.onLog) {
      clearProgress();
      options_.onLog(entry);
    }
    log_.push_back(std::move(entry));
  }

  void writeLogHeader() {
    if (!logFile_.isOpen()) return;
    const SimulationSettings& s = model_.simulation;
    fmt::format_to(std::back_inserter(logFile_.buffer()),
                   "# vornax run of {}: {} units, t = {} to {} h, step {} h, tolerance {}, at "
                   "most {} iterations per step\n",
                   model_.path, model_.units.size(), s.start_h, s.stop_h, s.step_h, s.tolerance,
                   s.maxIterations);
    logFile_.flush();
  }

  void writeLogFooter(const RunResult& result) {
    if (!logFile_.isOpen()) return;
    std::string summary = formatSummary(result, model_);
    auto& out = logFile_.buffer();
    std::size_t begin = 0;
    while (begin < summary.size()) {
      const std::size_t end = summary.find('\n', begin);
      fmt::format_to(std::back_inserter(out), "# {}\n", summary.substr(begin, end - begin));
      if (end == std::string::npos) break;
      begin = end + 1;
    }
  }

  // --- progress ---
  void showProgress(int k, int steps) {
    if (!options_.progress || (k % 16 != 0 && k != steps)) return;
    const auto now = Clock::now();
    if (now - started_ < std::chrono::seconds(1)) return;
    if (progressShown_ && now - lastDraw_ < std::chrono::milliseconds(100) && k != steps) return;
    lastDraw_ = now;
    progressShown_ = true;
    constexpr int kWidth = 40;
    const double fraction = steps > 0 ? static_cast<double>(k) / steps : 1.0;
    const int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r[%s%s] %3d%%  t = %g h", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), static_cast<int>(fraction * 100.0),
                 time_);
    std::fflush(stderr);
  }

  void clearProgress() {
    if (!progressShown_) return;
    std::fprintf(stderr, "\r%s\r", std::string(72, ' ').c_str());
    std::fflush(stderr);
    progressShown_ = false;
  }

  const Model& model_;
  const RunOptions& options_;
  ConvergenceTest test_;
  Kernel kernel_;
  std::vector<Unit*> units_;
  std::vector<char> computed_;  // whether a unit has made its first computing call
  char startDone_ = 0;
  double time_ = 0.0;
  double lastTime_ = 0.0;

  std::vector<UnitInputs> unitInputs_;
  std::vector<const double*> sources_;
  std::vector<double> cache_;  // one per input: constants and per-step or per-pass values
  std::vector<ExpressionInput> expressionInputs_;
  std::vector<InitialInput> initialInputs_;
  std::vector<StepSource> stepSources_;
  std::vector<Expression> expressions_;
  std::vector<Mover> movers_;

  std::vector<Column> columns_;
  std::vector<int> recordColumn_;
  std::vector<double> times_;
  std::vector<int> iterations_;
  int nonConverged_ = 0;

  std::vector<LogEntry> log_;
  int warnings_ = 0;
  int errors_ = 0;
  int firstFatal_ = -1;
  bool stopped_ = false;
  std::string stopReason_;

  OutputFile results_;
  OutputFile logFile_;
  Clock::time_point started_;
  Clock::time_point lastDraw_;
  bool progressShown_ = false;
};

}  // namespace

RunResult run(const Model& model, const RunOptions& options) {
  return Simulator(model, options).run();
}

CheckResult checkModel(const Model& model) {
  RunOptions none;
  return Simulator(model, none).check();
}

}  // namespace vornax::sim
