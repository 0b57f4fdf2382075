// The solver: drives every unit of a model through version signing, first call, start time, the
// time steps and the last call, and solves each step by successive substitution.
//
// After the first call the connections are resolved once into a flat table with one pointer per
// input to where its value is read: a unit's output, or a cache holding a constant, the value of a
// time series or an expression for the current step or pass. A pass over the units resolves
// each unit's inputs just before its call; a step has converged on a pass in which no input moved
// by more than the tolerance, so it takes two passes at least. Loop inputs (connections from a
// unit at or after their own in the call order) may be accelerated by a bounded Wegstein step.
// At the end of each step the residual it was accepted at is measured over the connected inputs.
// Nothing is looked up by name and nothing is allocated during the steps, except for messages.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>

#include "kernel/sim/convergence.h"
#include "kernel/sim/declaration_checks.h"
#include "kernel/sim/expression.h"
#include "kernel/sim/input_context.h"
#include "kernel/sim/output_paths.h"
#include "kernel/sim/recorder.h"
#include "kernel/sim/simulation.h"
#include "kernel/sim/stream_tap.h"
#include "kernel/sim/summary.h"
#include "kernel/sim/weather_source.h"

namespace vornax::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Non-convergence and cycle entries named in a warning.
constexpr int kMoversListed = 10;

// An input that reads an expression of unit outputs: evaluated into its cache at every resolution.
struct ExpressionInput {
  int expression = 0;
  double* cache = nullptr;
  std::size_t source = 0;  // into the flat list of sources
};

// An input with an initial value, which it takes until `released` is set.
struct InitialInput {
  double* target = nullptr;
  double value = 0.0;
  const char* released = nullptr;
};

// A loop input: a connection from a unit at or after its own in the call order, so it reads the
// value of the previous pass. The Wegstein acceleration works on these.
struct LoopInput {
  std::size_t input = 0;  // of its unit, from 0
  double used = 0.0;      // the value its unit used in the pass before
  Secant secant;
};

// Where one unit's inputs come from: input i reads *sources[first + i]; its expression inputs,
// initial values and loop inputs are listed apart, so the common case is a plain copy.
struct UnitInputs {
  double* targets = nullptr;
  std::size_t count = 0;
  std::size_t first = 0;  // into the flat list of sources
  std::size_t firstExpression = 0, endExpression = 0;
  std::size_t firstInitial = 0, endInitial = 0;
  std::size_t firstLoop = 0, endLoop = 0;
};

// A value that changes with the step only: a time series or an expression of time.
struct StepSource {
  double* cache = nullptr;
  int expression = -1;  // or a series:
  SeriesReader reader{empty(), empty()};
  double scale = 1.0;
  std::size_t source = 0;  // into the flat list of sources
  static const std::vector<double>& empty() {
    static const std::vector<double> none{0.0};
    return none;
  }
};

// A connected input, compared with its source at the end of each step.
struct Connection {
  std::size_t unit = 0;
  std::size_t input = 0;
  const double* used = nullptr;
  const double* held = nullptr;
};

struct Mover {
  std::size_t unit = 0;
  std::size_t input = 0;
  double before = 0.0;
  double now = 0.0;
};

// Which unit and input a flat source belongs to, for messages.
struct SourceOwner {
  std::size_t unit = 0;
  std::size_t input = 0;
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

const char* nonFiniteName(double value) {
  return std::isnan(value) ? "not a number" : value > 0 ? "infinity" : "minus infinity";
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

class Simulator {
 public:
  Simulator(const Model& model, const RunOptions& options)
      : model_(model),
        options_(options),
        test_(model.simulation.tolerance),
        accelerate_(model.simulation.acceleration == Acceleration::Wegstein),
        recorder_(model, options.keepValues) {}

  RunResult run() {
    started_ = Clock::now();
    refuseOverwritingInputs(model_, options_.resultsFile, options_.logFile, periodReportFile());
    // Both paths are this run's before anything is written; then the log: a results file that
    // cannot be written is reported in it, and an existing results file is replaced only once the
    // run writes its first row.
    recorder_.file().claim(options_.resultsFile, "results file");
    logFile_.claim(options_.logFile, "run log");
    logFile_.prepare(options_.logFile, "run log", false);
    writeLogHeader();
    try {
      recorder_.prepareFile(options_.resultsFile);
    } catch (const std::runtime_error& e) {
      fmt::format_to(std::back_inserter(logFile_.buffer()), "# nothing was run: {}\n", e.what());
      logFile_.close();
      throw;
    }
    createUnits();
    round(CallKind::VersionSigning);
    round(CallKind::FirstCall);
    if (kernel_.errorFound()) {
      stop("at the first call");
    } else {
      std::vector<Problem> errors, warnings;
      checkDeclarations(model_, units_, errors, warnings);
      if (!errors.empty()) {
        round(CallKind::LastCall);
        if (logFile_.isPrepared()) {
          for (const Problem& e : errors) {
            fmt::format_to(std::back_inserter(logFile_.buffer()), "{}\n", e.format());
          }
        }
        logFile_.close();
        throw ModelError(errors);
      }
      for (const Problem& w : warnings) solverMessage("WARNING", w.format(), CallKind::FirstCall);
      for (const Problem& w : model_.warnings) {
        solverMessage("WARNING", w.format(), CallKind::FirstCall);
      }
      for (const Problem& n : model_.notices)
        solverMessage("NOTICE", n.format(), CallKind::FirstCall);
      try {
        simulate();
      } catch (const ExpressionError& e) {
        // A property function given a state outside its range, in an input or a recorded value.
        solverMessage("Fatal", e.what(), CallKind::Iteration);
        stop("in an expression");
      } catch (const std::exception& e) {
        solverMessage("Fatal", fmt::format("internal error: {}", e.what()), CallKind::Iteration);
        stop("by an internal error");
      }
    }
    kernel_.time = lastTime_;
    round(CallKind::LastCall);
    return finish();
  }

  // What run refuses of the output paths before it writes anything, with the same messages, in
  // the same order.
  void checkOutputs() const {
    refuseOverwritingInputs(model_, options_.resultsFile, options_.logFile, periodReportFile());
    OutputFile::checkLock(options_.resultsFile, "results file");
    OutputFile::checkLock(options_.logFile, "run log");
    OutputFile::checkWritable(options_.logFile, "run log");
    OutputFile::checkWritable(options_.resultsFile, "results file");
  }

  CheckResult check() {
    checkOutputs();
    CheckResult check;
    createUnits();
    round(CallKind::VersionSigning);
    round(CallKind::FirstCall);
    check.warnings = model_.warnings;
    if (!kernel_.errorFound()) {
      checkDeclarations(model_, units_, check.errors, check.warnings);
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
  std::string periodReportFile() const {
    return model_.simulation.startDate && !options_.resultsFile.empty()
               ? periodReportPath(options_.resultsFile, model_.simulation.period)
               : "";
  }

  // --- units and calls ---
  void createUnits() {
    const SimulationSettings& s = model_.simulation;
    kernel_.time = lastTime_ = s.start_h;
    kernel_.timeStep = s.step_h;
    kernel_.tolerance = s.tolerance;
    kernel_.setKeepReports(false);
    kernel_.setSteamPropertyCache(options_.steamPropertyCache);
    kernel_.setSteamPressureMemo(options_.steamPressureMemo);
    kernel_.onReport = [this](const Report& report) { logReport(report); };
    for (const auto& [lu, path] : model_.dataFiles) {
      const auto parsed = model_.dataTables.find(lu);
      kernel_.dataFiles().assign(lu, path,
                                 parsed != model_.dataTables.end() ? parsed->second : nullptr);
    }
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

  // --- the network ---
  const double* outputOf(const OutputRef& ref) const {
    return &units_[static_cast<std::size_t>(ref.unit)]
                ->outputs[static_cast<std::size_t>(ref.output - 1)];
  }

  int compile(const std::string& text, const std::vector<ExpressionName>& names) {
    Expression expression(text);
    for (const ExpressionName& name : names) {
      expression.bind(name.name, bindingOf(name));
    }
    try {
      expression.evaluate();  // finishes the compilation now, not in the first step
    } catch (const ExpressionError&) {
      // The outputs are not computed yet; a property function may find no state in them.
    }
    expressions_.push_back(std::move(expression));
    expressionNames_.push_back(names);
    return static_cast<int>(expressions_.size()) - 1;
  }

  // Where an expression name's value is: the time, a weather column, or a unit output.
  const double* bindingOf(const ExpressionName& name) {
    if (name.weatherColumn >= 0) return weatherValue(name);
    return name.output.unit < 0 ? &time_ : outputOf(name.output);
  }

  // One slot per weather column an expression reads, updated with the step sources.
  const double* weatherValue(const ExpressionName& name) {
    for (const auto& slot : weatherSlots_) {
      if (slot->column == name.weatherColumn) return &slot->value;
    }
    const TimeSeries& series = *model_.weather->series;
    weatherSlots_.push_back(std::make_unique<WeatherSlot>(WeatherSlot{
        name.weatherColumn, 0.0,
        SeriesReader(series.values(name.weatherTimeColumn), series.values(name.weatherColumn))}));
    return &weatherSlots_.back()->value;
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
    owners_.clear();
    owners_.reserve(total);
    nonFiniteWarned_.assign(total, 0);
    unitInputs_.clear();
    for (std::size_t u = 0; u < units_.size(); ++u) {
      const UnitModel& m = model_.units[u];
      UnitInputs inputs;
      inputs.targets = units_[u]->inputs.data();
      inputs.count = m.inputs.size();
      inputs.first = sources_.size();
      inputs.firstExpression = expressionInputs_.size();
      inputs.firstInitial = initialInputs_.size();
      inputs.firstLoop = loopInputs_.size();
      for (std::size_t i = 0; i < m.inputs.size(); ++i) {
        addSource(m.inputs[i], u, i, inputs.targets[i]);
      }
      inputs.endExpression = expressionInputs_.size();
      inputs.endInitial = initialInputs_.size();
      inputs.endLoop = loopInputs_.size();
      unitInputs_.push_back(inputs);
    }
    movers_.reserve(total);
    std::vector<const std::vector<double>*> outputs;
    for (const Unit* unit : units_) outputs.push_back(&unit->outputs);
    history_.reset(outputs);
  }

  void addSource(const InputSource& in, std::size_t u, std::size_t i, double& target) {
    const std::size_t index = sources_.size();
    double* cache = &cache_[index];
    const double* source = cache;
    const char* released = &startDone_;
    switch (in.kind) {
      case InputSource::Kind::Constant:
        *cache = in.constant;
        break;
      case InputSource::Kind::Connection:
        source = outputOf(in.from);
        released = &computed_[static_cast<std::size_t>(in.from.unit)];
        connections_.push_back({u, i, &target, source});
        if (static_cast<std::size_t>(in.from.unit) >= u) loopInputs_.push_back({i, 0.0, {}});
        break;
      case InputSource::Kind::Expression: {
        const int expression = compile(in.expression, in.names);
        if (readsOutputs(in.names)) {
          expressionInputs_.push_back({expression, cache, index});
        } else {
          StepSource step;
          step.cache = cache;
          step.expression = expression;
          step.source = index;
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
        step.source = index;
        stepSources_.push_back(step);
        break;
      }
    }
    if (in.initial) initialInputs_.push_back({&target, *in.initial, released});
    sources_.push_back(source);
    owners_.push_back({u, i});
  }

  void updateStepSources() {
    for (auto& slot : weatherSlots_) slot->value = slot->reader.at(time_);
    for (StepSource& s : stepSources_) {
      if (s.expression >= 0) {
        *s.cache = evaluateInput(s.expression, s.source);
      } else {
        *s.cache = s.scale * s.reader.at(time_);
        if (!std::isfinite(*s.cache)) [[unlikely]]
          warnNonFiniteSeries(s.source, *s.cache);
      }
    }
  }

  double evaluateInput(int expression, std::size_t source) {
    Expression& x = expressions_[static_cast<std::size_t>(expression)];
    double value = 0.0;
    try {
      value = x.evaluate();
    } catch (const ExpressionError& e) {
      // Before the units it reads have computed, their outputs are not yet values: the input then
      // reads 0, as a connection to such a unit does.
      if (readsUncomputed(expression)) return 0.0;
      const SourceOwner& owner = owners_[source];
      const UnitModel& unit = model_.units[owner.unit];
      throw ExpressionError(
          fmt::format("unit {} '{}' {}: the expression '{}' at t = {} h, at {}: {}", owner.unit + 1,
                      unit.name, inputLabel(unit, static_cast<int>(owner.input) + 1), x.text(),
                      formatNumber(time_), positionText(e.position), e.what()),
          e.position);
    }
    if (!std::isfinite(value)) [[unlikely]]
      warnNonFinite(expression, source, value);
    return value;
  }

  bool readsUncomputed(int expression) const {
    const auto& names = expressionNames_[static_cast<std::size_t>(expression)];
    return std::any_of(names.begin(), names.end(), [this](const ExpressionName& n) {
      return n.output.unit >= 0 && !computed_[static_cast<std::size_t>(n.output.unit)];
    });
  }

  // One warning per input and run: the unit receives the value as it is.
  void warnNonFinite(int expression, std::size_t source, double value) {
    const SourceOwner& owner = owners_[source];
    const UnitModel& unit = model_.units[owner.unit];
    reportNonFinite(
        source,
        fmt::format("unit {} '{}' {}: the expression '{}' gives {} at t = {} h", owner.unit + 1,
                    unit.name, inputLabel(unit, static_cast<int>(owner.input) + 1),
                    expressions_[static_cast<std::size_t>(expression)].text(), nonFiniteName(value),
                    formatNumber(time_)),
        "the unit receives it as it is (warned once per input)");
  }

  void warnNonFiniteSeries(std::size_t source, double value) {
    const SourceOwner& owner = owners_[source];
    const UnitModel& unit = model_.units[owner.unit];
    const InputSource& in = unit.inputs[owner.input];
    reportNonFinite(
        source,
        fmt::format("unit {} '{}' {}: the time series '{}', column '{}', times the scale {} gives "
                    "{} at t = {} h",
                    owner.unit + 1, unit.name, inputLabel(unit, static_cast<int>(owner.input) + 1),
                    in.series->name(),
                    in.series->columnNames()[static_cast<std::size_t>(in.valueColumn)],
                    formatNumber(in.scale), nonFiniteName(value), formatNumber(time_)),
        "the unit receives it as it is (warned once per input)");
  }

  // A value that is not finite: a warning once per input or recorded value, counted in the
  // summary; with RunOptions::strict an error that stops the run.
  void reportNonFinite(std::size_t source, const std::string& what, const char* consequence) {
    if (nonFiniteWarned_[source]) return;
    nonFiniteWarned_[source] = 1;
    noteNonFinite(what, consequence);
  }

  void noteNonFinite(const std::string& what, const char* consequence) {
    ++nonFinite_;
    if (options_.strict) throw ExpressionError(what + " (--strict makes it an error)", -1);
    solverMessage("WARNING", fmt::format("{}; {}", what, consequence), CallKind::Iteration);
  }

  // Resolves the inputs of unit u; true when one moved by more than the tolerance.
  template <Pass kPass>
  bool resolveInputs(std::size_t u) {
    const UnitInputs& in = unitInputs_[u];
    for (std::size_t e = in.firstExpression; e < in.endExpression; ++e) {
      ExpressionInput& x = expressionInputs_[e];
      *x.cache = evaluateInput(x.expression, x.source);
    }
    constexpr bool kMayAccelerate = kPass == Pass::Normal || kPass == Pass::Last;
    if constexpr (kMayAccelerate) {
      if (accelerate_) {
        for (std::size_t l = in.firstLoop; l < in.endLoop; ++l) {
          loopInputs_[l].used = in.targets[loopInputs_[l].input];
        }
      }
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
    if constexpr (kMayAccelerate) {
      if (accelerate_) accelerateLoopInputs(in);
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

  // A loop input still moving takes the Wegstein step from its last two passes instead of the
  // plain new value; one within the tolerance is left as it is, so convergence is judged on plain
  // substitution.
  void accelerateLoopInputs(const UnitInputs& in) {
    for (std::size_t l = in.firstLoop; l < in.endLoop; ++l) {
      LoopInput& loop = loopInputs_[l];
      double& target = in.targets[loop.input];
      if (!test_.unchanged(loop.used, target))
        target = wegsteinStep(loop.secant, loop.used, target);
    }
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

  Recorder::Network recorderNetwork() {
    Recorder::Network network;
    network.output = [this](const OutputRef& ref) { return outputOf(ref); };
    network.outputCode = [this](const OutputRef& ref) {
      return units_[static_cast<std::size_t>(ref.unit)]
          ->declared.outputUnits[static_cast<std::size_t>(ref.output - 1)];
    };
    network.outputCount = [this](const OutputRef& ref) {
      return units_[static_cast<std::size_t>(ref.unit)]->declared.outputs;
    };
    network.compile = [this](const Record& record) {
      return &expressions_[static_cast<std::size_t>(compile(record.expression, record.names))];
    };
    network.nonFinite = [this](const std::string& what) {
      noteNonFinite(what, "it is recorded as it is (warned once per recorded value)");
    };
    return network;
  }

  void simulate() {
    buildNetwork();
    tapStreams();
    recorder_.build(recorderNetwork(), model_.recordResidual ? &stepResidual_ : nullptr);
    if (options_.keepValues) {
      // Room for every row of ordinary runs; very long ones grow as they go.
      iterations_.reserve(std::min<std::size_t>(
          static_cast<std::size_t>(model_.simulation.stepCount()) + 1, 1 << 16));
    }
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

  bool interrupted() {
    if (!options_.interrupt || *options_.interrupt == 0) return false;
    if (!stopped_) {
      interrupted_ = true;
      stop(fmt::format("because it was interrupted by {} at t = {} h",
                       signalName(static_cast<int>(*options_.interrupt)), formatNumber(time_))
               .c_str());
    }
    return true;
  }

  // One time step; false when the run stops.
  bool step(int k) {
    time_ = kernel_.time = lastTime_ = model_.simulation.timeOfStep(k);
    // The start time is the initial state: its step covers no time, so a unit that integrates
    // over the step (a storage tank) shows its initial state in the first row, and the stored
    // values advance over exactly stop - start.
    kernel_.timeStep = k == 0 ? 0.0 : model_.simulation.step_h;
    if (interrupted()) return false;
    updateStepSources();
    for (LoopInput& loop : loopInputs_) loop.secant.known = false;
    history_.restart();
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
      if (pass + 2 >= limit) history_.snapshot();
      converged = pass >= 2 && !moved;
      if (!converged && interrupted()) return false;
    }
    measureResidual();
    if (!converged) warnNotConverged(pass);
    round(CallKind::EndOfStep);
    if (streams_) streams_->sample(time_, units_);
    passes_.add(pass);
    if (options_.keepValues) iterations_.push_back(pass);
    ++completedSteps_;
    if (!recorder_.record(time_)) {
      stopOnWriteFailure(recorder_.file());
      return false;
    }
    if (kernel_.errorFound()) {
      stop("at the end of the time step");
      return false;
    }
    if (logFile_.failed()) {
      stopOnWriteFailure(logFile_);
      return false;
    }
    return true;
  }

  void tapStreams() {
    if (!StreamTap::wanted(model_, options_.keepValues)) return;
    streams_ = std::make_unique<StreamTap>(model_, options_.keepValues);
    if (ExergyAccount* account = streams_->account()) {
      account->onWarning = [this](const std::string& text) {
        solverMessage("WARNING", text, CallKind::EndOfStep);
      };
    }
  }

  // The residual the step is accepted at: over the connected inputs, the largest relative
  // difference between the value the unit used in the last pass and what its source holds now.
  void measureResidual() {
    if (connections_.empty()) return;
    const Connection* largest = &connections_.front();
    stepResidual_ = relativeDifference(*largest->used, *largest->held);
    for (const Connection& c : connections_) {
      const double r = relativeDifference(*c.used, *c.held);
      if (r > stepResidual_) {
        stepResidual_ = r;
        largest = &c;
      }
    }
    if (residual_.unit > 0 && !(stepResidual_ > residual_.value)) return;
    const UnitModel& unit = model_.units[largest->unit];
    residual_.value = stepResidual_;
    residual_.time_h = time_;
    residual_.unit = static_cast<int>(largest->unit) + 1;
    residual_.unitName = unit.name;
    residual_.input = static_cast<int>(largest->input) + 1;
    residual_.inputName =
        largest->input < unit.inputNames.size() ? unit.inputNames[largest->input].name : "";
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
                              "the last values. Still moving (last two values): {}{}",
                              passes, moving, describeCycles()),
                  CallKind::Iteration);
    movers_.clear();
  }

  std::string outputLabel(const UnitModel& unit, std::size_t output) const {
    if (output < unit.outputNames.size()) {
      return fmt::format("output {} ({})", output + 1, unit.outputNames[output].name);
    }
    return fmt::format("output {}", output + 1);
  }

  // The outputs that alternate between two values over the last three passes, by unit.
  std::string describeCycles() const {
    const auto cycles = history_.alternations(test_);
    if (cycles.empty()) return "";
    std::string text = ". Alternating between two values (a period-2 cycle): ";
    const std::size_t listed = std::min<std::size_t>(cycles.size(), kMoversListed);
    for (std::size_t i = 0; i < listed; ++i) {
      const auto& c = cycles[i];
      const UnitModel& unit = model_.units[c.unit];
      text += fmt::format("{}unit {} '{}' {}: {} and {}", i > 0 ? "; " : "", c.unit + 1, unit.name,
                          outputLabel(unit, c.output), formatNumber(c.b), formatNumber(c.a));
    }
    if (cycles.size() > listed) text += fmt::format("; and {} more", cycles.size() - listed);
    return text +
           ". A unit's own search tolerance can make a loop without a fixed point: its output "
           "then jumps between two values however many passes are made; give that unit a "
           "tighter search tolerance, or the run a looser one";
  }

  void stop(const char* when) {
    if (stopped_) return;
    stopped_ = true;
    std::string reason = fmt::format("the run stopped {}", when);
    if (!firstFatal_.empty()) reason += ": " + firstFatal_;
    reason += fmt::format(" ({} completed before)", counted(completedSteps_, "step"));
    stopReason_ = reason;
  }

  void stopOnWriteFailure(const OutputFile& file) {
    const std::string failure = fmt::format("{}; the results file holds {} complete rows",
                                            file.failure(), recorder_.file().rowsWritten());
    if (stopped_) {
      // A run that stopped for another reason may still fail to write its last rows.
      if (stopReason_.find(file.failure()) == std::string::npos) stopReason_ += "; then " + failure;
      return;
    }
    stopped_ = true;
    stopReason_ = "the run stopped because " + failure;
  }

  // The period report's CSV beside the results file, in one checked write.
  void writePeriods(RunResult& result) {
    if (options_.resultsFile.empty() || result.periods.empty()) return;
    const std::string path = periodReportPath(options_.resultsFile, model_.simulation.period);
    OutputFile file;
    std::string failure;
    try {
      file.prepare(path, "period report", false);
      fmt::format_to(std::back_inserter(file.buffer()), "{}", formatPeriodCsv(result.periods));
      file.endRow(true);
      if (!file.close()) failure = file.failure();
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    if (failure.empty()) {
      result.periodsFile = path;
      return;
    }
    if (stopped_) {
      stopReason_ += "; then " + failure;
    } else {
      stopped_ = true;
      stopReason_ = "the run computed every step, but " + failure;
    }
  }

  // A summary value that is not finite: a warning naming its expression, with --strict an error.
  void checkSummaryValues(const std::vector<SummaryValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (std::isfinite(values[i].value)) continue;
      const std::string what =
          fmt::format("summary '{}': the expression '{}' gives {}", values[i].name,
                      model_.summary[i].expression, nonFiniteName(values[i].value));
      ++nonFinite_;
      if (options_.strict) {
        solverMessage("Fatal", what + " (--strict makes it an error)", CallKind::LastCall);
        stop("at the summary");
      } else {
        solverMessage("WARNING", what, CallKind::LastCall);
      }
    }
  }

  RunResult finish() {
    clearProgress();
    RunResult result;
    result.times = recorder_.takeTimes();
    result.iterations = std::move(iterations_);
    result.passes = passes_;
    result.completedSteps = completedSteps_;
    result.residual = residual_;
    result.nonConvergedSteps = nonConverged_;
    if (completedSteps_ > 0) {
      result.summary =
          computeSummary(model_, recorder_.recordStatistics(), recorder_.recordBases());
      checkSummaryValues(result.summary);
    }
    result.series = recorder_.takeSeries();
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - started_).count();
    result.steamPropertyCalls = kernel_.serviceCalls(Service::Steam);
    result.steamPropertyCacheLookups = kernel_.steamPropertyCache().lookups();
    result.steamPropertyCacheHits = kernel_.steamPropertyCache().hits();
    result.moistAirPropertyCalls = kernel_.serviceCalls(Service::MoistAir);
    result.interpolationCalls = kernel_.serviceCalls(Service::Interpolation);
    result.warnings = warnings_;
    result.errors = errors_;
    result.nonFiniteValues = nonFinite_;
    if (!recorder_.file().close()) stopOnWriteFailure(recorder_.file());
    result.rowsWritten = recorder_.file().rowsWritten();
    result.periods = recorder_.takePeriods();
    if (streams_) result.streams = streams_->takeRecord(), result.exergy = streams_->takeExergy();
    writePeriods(result);
    result.interrupted = interrupted_;
    result.completed = !stopped_;
    result.stopReason = stopReason_;
    writeLogFooter(result);
    if (!logFile_.close() && !logFile_.failure().empty()) {
      // The log cannot say it itself; the caller does.
      stopOnWriteFailure(logFile_);
      result.completed = false;
      result.stopReason = stopReason_;
    }
    result.log = std::move(log_);
    return result;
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
    if (unit && report.kind == Report::Kind::BadInput) entry.context = inputContext(report, *unit);
    entry.fatal = isFatal(report);
    addLog(std::move(entry));
  }

  std::string inputContext(const Report& report, const UnitModel& unit) const {
    const Unit& called = *units_[static_cast<std::size_t>(report.unit - 1)];
    const auto at = static_cast<std::size_t>(report.index - 1);
    if (report.index < 1 || at >= called.inputs.size()) return "";
    const std::string code =
        at < called.declared.inputUnits.size() ? called.declared.inputUnits[at] : "";
    return describeInputValue(model_, unit, report.index, called.inputs[at], code);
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
      if (firstFatal_.empty()) firstFatal_ = entry.format();
    } else if (entry.severity == "WARNING" || entry.severity == "Warning") {
      ++warnings_;
    }
    if (logFile_.isPrepared()) {
      clearProgress();
      fmt::format_to(std::back_inserter(logFile_.buffer()), "{}\n", entry.format());
      logFile_.endRow(true);
      logFile_.commit();
    }
    if (options_.onLog) {
      clearProgress();
      options_.onLog(entry);
    }
    if (options_.keepValues || entry.fatal) log_.push_back(std::move(entry));
  }

  void writeLogHeader() {
    if (!logFile_.isPrepared()) return;
    const SimulationSettings& s = model_.simulation;
    fmt::format_to(std::back_inserter(logFile_.buffer()),
                   "# vornax run of {}: {}, t = {} to {} h, step {} h, tolerance {}, at most {} "
                   "per step{}\n",
                   model_.path, counted(static_cast<long>(model_.units.size()), "unit"),
                   readableNumber(s.start_h), readableNumber(s.stop_h), readableNumber(s.step_h),
                   s.tolerance, counted(s.maxIterations, "iteration"),
                   s.acceleration == Acceleration::Wegstein ? ", Wegstein acceleration" : "");
    if (!model_.overrides.empty()) {
      fmt::format_to(std::back_inserter(logFile_.buffer()), "# {}\n", overridesLine(model_));
    }
    logFile_.endRow(false);
    if (!logFile_.flush()) throw std::runtime_error(logFile_.failure());
  }

  void writeLogFooter(const RunResult& result) {
    if (!logFile_.isPrepared()) return;
    std::string summary = formatSummary(result, model_);
    auto& out = logFile_.buffer();
    std::size_t begin = 0;
    while (begin < summary.size()) {
      const std::size_t end = summary.find('\n', begin);
      fmt::format_to(std::back_inserter(out), "# {}\n", summary.substr(begin, end - begin));
      if (end == std::string::npos) break;
      begin = end + 1;
    }
    logFile_.endRow(true);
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
  bool accelerate_;
  Kernel kernel_;
  std::vector<Unit*> units_;
  std::vector<char> computed_;  // whether a unit has made its first computing call
  char startDone_ = 0;
  double time_ = 0.0;
  double lastTime_ = 0.0;

  std::vector<UnitInputs> unitInputs_;
  std::vector<const double*> sources_;
  std::vector<SourceOwner> owners_;    // per source
  std::vector<double> cache_;          // one per input: constants and per-step or per-pass values
  std::vector<char> nonFiniteWarned_;  // per source
  std::vector<ExpressionInput> expressionInputs_;
  std::vector<InitialInput> initialInputs_;
  std::vector<LoopInput> loopInputs_;
  std::vector<StepSource> stepSources_;
  struct WeatherSlot {
    int column;
    double value;
    SeriesReader reader;
  };
  std::vector<std::unique_ptr<WeatherSlot>> weatherSlots_;
  std::vector<Connection> connections_;
  std::deque<Expression> expressions_;  // a deque: the recorder keeps pointers into it
  std::vector<std::vector<ExpressionName>> expressionNames_;  // of each expression
  std::vector<Mover> movers_;
  OutputHistory history_;

  Recorder recorder_;
  std::unique_ptr<StreamTap> streams_;
  std::vector<int> iterations_;
  IterationCounts passes_;
  long completedSteps_ = 0;
  int nonConverged_ = 0;
  int nonFinite_ = 0;  // inputs, recorded and summary values warned of
  double stepResidual_ = 0.0;
  AcceptedResidual residual_;

  std::vector<LogEntry> log_;
  int warnings_ = 0;
  int errors_ = 0;
  std::string firstFatal_;
  bool stopped_ = false;
  bool interrupted_ = false;
  std::string stopReason_;

  OutputFile logFile_;
  Clock::time_point started_;
  Clock::time_point lastDraw_;
  bool progressShown_ = false;
};

}  // namespace

RunResult run(const Model& model, const RunOptions& options) {
  return Simulator(model, options).run();
}

CheckResult checkModel(const Model& model, const RunOptions& outputs) {
  return Simulator(model, outputs).check();
}

}  // namespace vornax::sim
