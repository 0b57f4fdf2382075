// Overrides of a loaded model: each resolves its key to a simulation setting, a parameter or an
// input, checks the value as the loader would, and changes the model only when every check passed.
#include "kernel/sim/overrides.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "kernel/data/number_text.h"
#include "kernel/kernel.h"
#include "kernel/sim/declaration_checks.h"
#include "kernel/sim/results.h"
#include "kernel/sim/simulation_checks.h"
#include "kernel/sim/weather_source.h"

namespace vornax::sim {

namespace {

constexpr int kMaxNamesListed = 24;

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  const auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::string listNames(const std::vector<std::string>& names) {
  std::string text;
  const std::size_t shown = std::min<std::size_t>(names.size(), kMaxNamesListed);
  for (std::size_t i = 0; i < shown; ++i) text += (i > 0 ? ", " : "") + names[i];
  if (names.size() > shown) text += fmt::format(" and {} more", names.size() - shown);
  return text.empty() ? "none" : text;
}

std::vector<std::string> namesOf(const std::vector<NamedVariable>& variables) {
  std::vector<std::string> names;
  for (const NamedVariable& v : variables) names.push_back(v.name);
  return names;
}

// "parameter7" -> 7 for prefix "parameter"; 0 when the text is not of that form.
int numberAfter(const std::string& text, const std::string& prefix) {
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return 0;
  int number = 0;
  const char* begin = text.data() + prefix.size();
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, number);
  if (ec != std::errc() || ptr != end || *begin == '+' || number < 1) return 0;
  return number;
}

std::string typeText(const UnitModel& unit) {
  if (unit.descriptor && unit.descriptor->title) {
    return fmt::format("type {} ({})", unit.type, unit.descriptor->title);
  }
  return fmt::format("type {}", unit.type);
}

class Override {
 public:
  Override(Model& model, std::string key, std::string value)
      : model_(model), key_(std::move(key)), value_(std::move(value)) {}

  void apply() {
    const auto dot = key_.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key_.size()) {
      fail("", fmt::format("'{}' is not a key of the model", key_),
           "write simulation.KEY, UNIT.NAME, UNIT.parameterN or UNIT.inputN");
    }
    const std::string head = key_.substr(0, dot);
    const std::string tail = key_.substr(dot + 1);
    if (head == "simulation") {
      setSimulation(tail);
    } else {
      setUnitValue(head, tail);
    }
    remember();
  }

 private:
  [[noreturn]] void fail(const std::string& unit, std::string message, std::string fix) const {
    throw ModelError({{position(), unit, std::move(message), std::move(fix)}});
  }

  SourcePosition position() const { return {fmt::format("override '{}={}'", key_, value_), 0, 0}; }

  double number(const std::string& unit, const std::string& what) const {
    double x = 0.0;
    const data::NumberFault fault = data::parseFiniteNumber(value_, x);
    if (fault == data::NumberFault::NotANumber) {
      fail(unit, fmt::format("{} must be a number, not '{}'", what, value_),
           "write a number such as 2.5");
    }
    if (fault != data::NumberFault::None) {
      fail(unit, fmt::format("{}: {}", what, data::describeNumberFault(fault, value_)),
           "write a finite number such as 2.5");
    }
    return x;
  }

  void remember() {
    const std::string text = key_ + "=" + value_;
    for (std::string& earlier : model_.overrides) {
      if (earlier.substr(0, earlier.find('=')) == key_) {
        earlier = text;
        return;
      }
    }
    model_.overrides.push_back(text);
  }

  // --- simulation ---
  void setSimulation(const std::string& key) {
    SimulationSettings s = model_.simulation;
    if (key == "start" || key == "stop" || key == "step") {
      double& target = key == "start" ? s.start_h : key == "stop" ? s.stop_h : s.step_h;
      target = number("", fmt::format("the {} time", key == "step" ? "step" : key));
      check(checkRunTimes(s));
      checkSeries(s);
    } else if (key == "tolerance") {
      s.tolerance = number("", "the tolerance");
      check(checkTolerance(s.tolerance));
    } else if (key == "max_iterations") {
      const double x = number("", "max_iterations");
      if (const auto problem = checkWholeNumber("max_iterations", x, value_)) {
        fail("", problem->message, problem->fix);
      }
      s.maxIterations = static_cast<int>(x);
      check(checkMaxIterations(s.maxIterations));
    } else if (key == "start_date") {
      check(setStartDate(s, value_));
    } else if (key == "period") {
      check(setPeriod(s, value_));
      check(checkCalendar(s, true));
    } else if (key == "acceleration") {
      if (value_ == "none") {
        s.acceleration = Acceleration::None;
      } else if (value_ == "wegstein") {
        s.acceleration = Acceleration::Wegstein;
      } else {
        fail("", fmt::format("acceleration is none or wegstein, not '{}'", value_),
             "write simulation.acceleration=wegstein or simulation.acceleration=none");
      }
    } else if (key == "dead_state.temperature" || key == "dead_state.pressure") {
      DeadState dead = s.deadState.value_or(DeadState{});
      double& target = key == "dead_state.temperature" ? dead.temperature_C : dead.pressure_kPa;
      target = number("", key == "dead_state.temperature" ? "the dead-state temperature"
                                                          : "the dead-state pressure");
      check(checkDeadState(dead));
      s.deadState = dead;
    } else {
      fail("", fmt::format("'{}' is not a key of the simulation section", key),
           "use one of start, stop, step, tolerance, max_iterations, acceleration, start_date, "
           "period, dead_state.temperature, dead_state.pressure");
    }
    if (key == "start" || key == "stop" || key == "start_date") layWeather(s);
    model_.simulation = s;
  }

  // The weather follows the run's new times; a file too short for them is refused here.
  void layWeather(const SimulationSettings& s) {
    try {
      relayWeather(model_, s);
    } catch (const weather::WeatherError& e) {
      fail("", e.what(), "keep the run within the weather file, or leave out start_date");
    }
  }

  void check(const std::optional<SettingProblem>& problem) const {
    if (problem) fail("", problem->message, problem->fix);
  }

  // The time series read by inputs must still cover the run.
  void checkSeries(const SimulationSettings& s) const {
    for (const UnitModel& unit : model_.units) {
      for (const InputSource& input : unit.inputs) {
        if (input.kind != InputSource::Kind::Series || !input.series) continue;
        if (model_.weather && input.series == model_.weather->series) continue;  // laid anew
        if (const auto problem = checkSeriesCoverage(*input.series, input.timeColumn, s)) {
          fail(unit.name,
               fmt::format("{} (read at {}:{})", problem->message, input.where.file,
                           input.where.line),
               "extend the file over the whole run, or keep the run within it");
        }
      }
    }
  }

  // --- units ---
  void setUnitValue(const std::string& unitName, const std::string& name) {
    const int index = model_.unitIndex(unitName);
    if (index < 0) {
      std::vector<std::string> names;
      for (const UnitModel& unit : model_.units) names.push_back(unit.name);
      fail("", fmt::format("there is no unit '{}' in the model", unitName),
           fmt::format("use one of {}, or simulation.KEY", listNames(names)));
    }
    UnitModel& unit = model_.units[static_cast<std::size_t>(index)];
    int parameter = numberAfter(name, "parameter");
    int input = numberAfter(name, "input");
    if (parameter == 0 && input == 0) resolveName(unit, name, parameter, input);
    if (parameter > 0) {
      setParameter(unit, parameter);
    } else {
      setInput(unit, input);
    }
  }

  std::vector<NamedVariable> parameterNames(const UnitModel& unit) const {
    if (!unit.descriptor) return {};
    return expandInterface(unit.descriptor->parameters, unit.parameters);
  }

  void resolveName(const UnitModel& unit, const std::string& name, int& parameter,
                   int& input) const {
    const std::vector<std::string> parameters = namesOf(parameterNames(unit));
    const std::vector<std::string> inputs = namesOf(unit.inputNames);
    const auto p = std::find(parameters.begin(), parameters.end(), name);
    const auto i = std::find(inputs.begin(), inputs.end(), name);
    if (p != parameters.end() && i != inputs.end()) {
      fail(unit.name,
           fmt::format("'{}' names both parameter {} and input {} of {}", name,
                       p - parameters.begin() + 1, i - inputs.begin() + 1, typeText(unit)),
           fmt::format("write {0}.parameter{1} or {0}.input{2}", unit.name,
                       p - parameters.begin() + 1, i - inputs.begin() + 1));
    }
    if (p != parameters.end()) {
      parameter = static_cast<int>(p - parameters.begin()) + 1;
    } else if (i != inputs.end()) {
      input = static_cast<int>(i - inputs.begin()) + 1;
    } else if (!unit.descriptor) {
      fail(unit.name,
           fmt::format("'{}': {} has no descriptor, so its parameters and inputs have no names",
                       name, typeText(unit)),
           fmt::format("write {0}.parameterN or {0}.inputN", unit.name));
    } else {
      fail(unit.name,
           fmt::format("'{}' is neither a parameter nor an input of {}", name, typeText(unit)),
           fmt::format("use a parameter ({}), an input ({}), or parameterN / inputN",
                       listNames(parameters), listNames(inputs)));
    }
  }

  void setParameter(UnitModel& unit, int which) {
    const std::string label = fmt::format("parameter {}", which);
    if (static_cast<std::size_t>(which) > unit.parameters.size()) {
      fail(unit.name,
           fmt::format("the file gives the unit {}, so there is no {} to change",
                       counted(static_cast<long>(unit.parameters.size()), "parameter"), label),
           "add the parameter to the unit in the model file");
    }
    std::vector<double> parameters = unit.parameters;
    parameters[static_cast<std::size_t>(which - 1)] = number(unit.name, label);
    if (unit.descriptor) {
      auto inputs = expandInterface(unit.descriptor->inputs, parameters);
      auto outputs = expandInterface(unit.descriptor->outputs, parameters);
      if (inputs.size() != unit.inputNames.size() || outputs.size() != unit.outputNames.size()) {
        fail(unit.name,
             fmt::format("{} sets a number of ports ({} inputs and {} outputs with the file's "
                         "value, {} and {} with the override); the inputs and connections of the "
                         "file are written for the file's count",
                         label, unit.inputNames.size(), unit.outputNames.size(), inputs.size(),
                         outputs.size()),
             "change the count in the model file, with the inputs of the ports");
      }
    }
    unit.parameters = std::move(parameters);
  }

  void setInput(UnitModel& unit, int which) {
    const std::string label = inputLabel(unit, which);
    if (which > kMaxDeclaredCount) {
      fail(unit.name,
           fmt::format("{} does not exist: inputs count from 1 to at most {}", label,
                       kMaxDeclaredCount),
           fmt::format("number the inputs from 1 (see 'vornax describe {}')", unit.type));
    }
    const auto index = static_cast<std::size_t>(which - 1);
    if (index < unit.inputs.size() && unit.inputs[index].number != 0) {
      refuseUnlessConstant(unit, unit.inputs[index], label);
    }
    const double value = number(unit.name, label);
    if (unit.inputs.size() <= index) unit.inputs.resize(index + 1);
    InputSource& input = unit.inputs[index];
    input = InputSource{};
    input.number = which;
    if (index < unit.inputNames.size()) input.name = unit.inputNames[index].name;
    input.constant = value;
    input.where = position();
  }

  void refuseUnlessConstant(const UnitModel& unit, const InputSource& input,
                            const std::string& label) const {
    std::string source;
    switch (input.kind) {
      case InputSource::Kind::Constant:
        return;
      case InputSource::Kind::Connection:
        source = fmt::format("connected to {}", model_.outputName(input.from));
        break;
      case InputSource::Kind::Expression:
        source = fmt::format("computed by the expression '{}'", input.expression);
        break;
      case InputSource::Kind::Series:
        source = fmt::format("read from the time series '{}'",
                             input.series ? input.series->name() : "?");
        break;
    }
    fail(unit.name,
         fmt::format("{} is {} in the file ({}:{}); an override gives constant inputs a value",
                     label, source, input.where.file, input.where.line),
         "change where the input comes from in the model file");
  }

  Model& model_;
  std::string key_;
  std::string value_;
};

}  // namespace

void applyOverride(Model& model, const std::string& key, const std::string& value) {
  Override(model, trimmed(key), trimmed(value)).apply();
}

void applyOverride(Model& model, const std::string& assignment) {
  const auto equals = assignment.find('=');
  if (equals == std::string::npos) {
    throw ModelError(
        {fileProblem(fmt::format("override '{}'", assignment), "an override is KEY=VALUE",
                     "write e.g. turbine.isentropic_efficiency=0.9 or simulation.stop=8760")});
  }
  applyOverride(model, assignment.substr(0, equals), assignment.substr(equals + 1));
}

}  // namespace vornax::sim
