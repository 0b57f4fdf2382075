// Reading and checking the `design:` section. Varied names are checked by applying them as
// overrides to a copy of the model, so that a design may vary exactly what `--set` may change and
// is refused with the same reasons; targets are resolved to recorded series, adding a record for
// a unit output or an expression the model does not record.
#include "kernel/sim/design_section.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <memory>
#include <set>

#include "kernel/data/number_text.h"
#include "kernel/sim/expression.h"
#include "kernel/sim/overrides.h"

namespace vornax::sim {

namespace {

// Turns the design section of a model into a DesignSpec, and lets a caller replace the section or
// the value of one target later. A SectionReader fills a draft from the YAML, collects problems as
// it goes, and stores the draft in the model only if it added none. Settings are read first, then
// varied values, then targets, and the numbers of the last two are compared at the end. The stored
// spec is constant and held by a shared pointer, so setDesignTarget swaps in a changed copy. Both
// setters throw ModelError on a problem and then leave the model as it was.
constexpr const char* kSectionExample =
    "write design: {vary: [{name: condenser.cooling_flow, initial: 5e6, min: 1e6, max: 2e7}], "
    "meet: [{value: condenser.condensing_pressure, equals: 7}]} (docs/design.md)";

// Serves for one read: spec_ is moved out at the end, and problemsBefore_ is taken when the object
// is built.
class SectionReader {
 public:
  SectionReader(Model& model, std::vector<Problem>& problems)
      : model_(model), problems_(problems) {}

  void read(const YAML::Node& node) {
    spec_.where = at(node);
    if (!node.IsMap()) {
      error(node, "design is a map with at, vary, meet and tolerance", kSectionExample);
      return;
    }
    // An unknown or repeated key ends the reading here, so the problems listed are about the keys
    // and not about values that may have been meant for another key.
    if (!checkKeys(node, {"at", "vary", "meet", "tolerance", "least_squares", "max_evaluations"},
                   "the design section")) {
      return;
    }
    readSettings(node);
    readVary(node["vary"], node);
    readMeet(node["meet"], node);
    checkCounts(node);
    // The list may already hold problems from other sections, so the test is for growth and not
    // for emptiness. With 2 problems on entry and still 2 here, the design is stored.
    if (problems_.size() == problemsBefore_) {
      model_.design = std::make_shared<const DesignSpec>(std::move(spec_));
    }
  }

 private:
  SourcePosition at(const YAML::Node& node) const {
    const YAML::Mark mark = node.Mark();
    if (mark.is_null()) return {model_.path, 0, 0};
    return {model_.path, mark.line + 1, mark.column + 1};
  }

  void error(const YAML::Node& node, std::string message, std::string fix) {
    problems_.push_back({at(node), "", "design: " + std::move(message), std::move(fix)});
  }

  // Goes through all the pairs, so that each bad key is reported in one run. A repeated key must
  // be found this way, because a lookup by name returns just one of its values.
  bool checkKeys(const YAML::Node& map, const std::vector<std::string>& known,
                 const std::string& what) {
    bool ok = true;
    std::set<std::string> seen;
    for (auto it = map.begin(); it != map.end(); ++it) {
      const std::string key = it->first.Scalar();
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        std::string keys;
        for (const auto& k : known) keys += (keys.empty() ? "" : ", ") + k;
        error(it->first, fmt::format("'{}' is not a key of {}", key, what),
              fmt::format("use one of {}", keys));
        ok = false;
      } else if (!seen.insert(key).second) {
        error(it->first, fmt::format("'{}' is given twice in {}", key, what), "keep one of them");
        ok = false;
      }
    }
    return ok;
  }

  bool number(const YAML::Node& node, const std::string& what, double& value) {
    // A list or map has no scalar text to parse and counts as not a number. The later call of
    // node.Scalar() for other faults is therefore reached by scalars only.
    const data::NumberFault fault = node.IsScalar() ? data::parseFiniteNumber(node.Scalar(), value)
                                                    : data::NumberFault::NotANumber;
    if (fault == data::NumberFault::None) return true;
    error(node,
          fault == data::NumberFault::NotANumber
              ? fmt::format("{} must be a number, not '{}'", what,
                            node.IsScalar() ? node.Scalar() : "?")
              : fmt::format("{}: {}", what, data::describeNumberFault(fault, node.Scalar())),
          "write a finite number such as 2.5");
    return false;
  }

  // Both ends are excluded: 0 and 1 are refused, 1e-8 is accepted. A refused number may still have
  // been written to value, which does no harm because the recorded problem keeps the draft out of
  // the model.
  void positiveTolerance(const YAML::Node& node, const std::string& what, double& value) {
    if (number(node, what, value) && !(value > 0.0 && value < 1.0)) {
      error(
          node,
          fmt::format("{} = {} must be above 0 and below 1 (it is relative)", what, node.Scalar()),
          "write e.g. 1e-8");
    }
  }

  // Each setting is optional, and an absent one leaves the default of DesignSpec in place.
  void readSettings(const YAML::Node& node) {
    const SimulationSettings& s = model_.simulation;
    // Inside this block at is the YAML node and hides the method of the same name.
    if (const YAML::Node at = node["at"]) {
      double hour = 0.0;
      if (number(at, "the design hour 'at'", hour)) {
        // Both ends belong to the range, so a design at the start or the stop hour is accepted.
        if (hour < s.start_h || hour > s.stop_h) {
          error(at,
                fmt::format("the design hour at = {} h lies outside the simulation ({} to {} h)",
                            at.Scalar(), s.start_h, s.stop_h),
                "give an hour between the start and stop times");
        }
        spec_.at_h = hour;
      }
    }
    if (const YAML::Node t = node["tolerance"]) positiveTolerance(t, "tolerance", spec_.tolerance);
    if (const YAML::Node ls = node["least_squares"]) {
      // The conversion throws on text that is not a boolean; caught here, it becomes a problem
      // with a position like the others.
      try {
        spec_.leastSquares = ls.as<bool>();
      } catch (const YAML::Exception&) {
        error(ls, "least_squares is true or false", "write 'least_squares: true'");
      }
    }
    if (const YAML::Node m = node["max_evaluations"]) {
      double count = 0.0;
      if (number(m, "max_evaluations", count)) {
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined. The last comparison finds fractions: 2.5 becomes 2, which differs.
        if (count < 1 || count > 1e6 || count != static_cast<int>(count)) {
          error(m,
                fmt::format("max_evaluations = {} must be a whole number from 1 to 1000000",
                            m.Scalar()),
                "write e.g. 400");
        } else {
          spec_.maxEvaluations = static_cast<int>(count);
        }
      }
    }
  }

  bool sequence(const YAML::Node& node, const std::string& key, const YAML::Node& section) {
    if (!node) {
      // A missing key has no place of its own in the file, so the problem is reported at the
      // section.
      error(section, fmt::format("the design section needs '{}'", key), kSectionExample);
      return false;
    }
    if (!node.IsSequence() || node.size() == 0) {
      error(node, fmt::format("'{}' is a list of one entry or more", key), kSectionExample);
      return false;
    }
    return true;
  }

  void readVary(const YAML::Node& node, const YAML::Node& section) {
    if (!sequence(node, "vary", section)) return;
    for (const YAML::Node& item : node) readVariable(item);
  }

  // An entry joins the draft only after passing every test in turn: required keys, known keys,
  // bounds, initial value, name, and no earlier entry of the same name. A failed entry is left
  // out, and reading goes on with the next one.
  void readVariable(const YAML::Node& item) {
    if (!item.IsMap() || !item["name"] || !item["min"] || !item["max"]) {
      error(item, "a varied value needs a name, min and max (initial is optional)",
            "write {name: condenser.cooling_flow, initial: 5e6, min: 1e6, max: 2e7}");
      return;
    }
    if (!checkKeys(item, {"name", "initial", "min", "max"}, "a varied value")) return;
    DesignVariable v;
    v.where = at(item);
    v.name = item["name"].Scalar();
    bool ok = number(item["min"], fmt::format("'{}' min", v.name), v.min);
    // The call stands before ok in the condition, so a faulty max is reported even when min was
    // faulty too.
    ok = number(item["max"], fmt::format("'{}' max", v.name), v.max) && ok;
    if (!ok) return;
    // Equal bounds are refused as well. Sizing the model file depends on this, since it finds the
    // place of a value by applying min and max and watching what changes.
    if (!(v.min < v.max)) {
      error(item["max"],
            fmt::format("'{}': the bounds are out of order (min {} is not below max {})", v.name,
                        item["min"].Scalar(), item["max"].Scalar()),
            "give min below max");
      return;
    }
    // Without an initial value the design starts midway: bounds of 1e6 and 2e7 give 1.05e7.
    v.initial = 0.5 * (v.min + v.max);
    if (item["initial"]) {
      if (!number(item["initial"], fmt::format("'{}' initial", v.name), v.initial)) return;
      if (v.initial < v.min || v.initial > v.max) {
        error(item["initial"],
              fmt::format("'{}': initial = {} lies outside its bounds [{}, {}]", v.name,
                          item["initial"].Scalar(), item["min"].Scalar(), item["max"].Scalar()),
              "give an initial value between min and max");
        return;
      }
    }
    if (!checkVariedName(item["name"], v)) return;
    for (const DesignVariable& earlier : spec_.vary) {
      if (earlier.name == v.name) {
        error(item["name"], fmt::format("'{}' is varied twice", v.name), "vary it once");
        return;
      }
    }
    spec_.vary.push_back(std::move(v));
  }

  // A design varies what an override may set, simulation settings excepted.
  bool checkVariedName(const YAML::Node& node, const DesignVariable& v) {
    if (v.name.starts_with("simulation.")) {
      error(node,
            fmt::format("'{}' is a simulation setting; a design varies parameters and "
                        "constant inputs of units",
                        v.name),
            "name a parameter or an input, as --set names them (UNIT.NAME, UNIT.parameterN)");
      return false;
    }
    // The override is tried on a copy that is thrown away, so reading the section changes no
    // parameter or input of the model.
    Model trial = model_;
    try {
      applyOverride(trial, v.name, fmt::format("{:.17g}", v.initial));
    } catch (const ModelError& e) {
      // Each reason for refusal is passed on with its unit and its fix, but placed at the name in
      // the design section, where the user has to correct it.
      for (const Problem& p : e.problems()) {
        problems_.push_back(
            {at(node), p.unit, fmt::format("design: vary '{}': {}", v.name, p.message), p.fix});
      }
      return false;
    }
    return true;
  }

  void readMeet(const YAML::Node& node, const YAML::Node& section) {
    if (!sequence(node, "meet", section)) return;
    for (const YAML::Node& item : node) readTarget(item);
  }

  void readTarget(const YAML::Node& item) {
    if (!item.IsMap() || !item["value"] || !item["equals"] || !item["value"].IsScalar()) {
      error(item, "a target needs a value and what it equals",
            "write {value: condenser.condensing_pressure, equals: 7}");
      return;
    }
    if (!checkKeys(item, {"value", "equals", "tolerance"}, "a target")) return;
    DesignTarget t;
    t.where = at(item);
    t.value = item["value"].Scalar();
    if (!number(item["equals"], fmt::format("target '{}' equals", t.value), t.equals)) return;
    if (item["tolerance"]) {
      // A local number is read first and then assigned, so a target without its own tolerance
      // keeps the default of DesignTarget.
      double tolerance = 0.0;
      positiveTolerance(item["tolerance"], fmt::format("target '{}' tolerance", t.value),
                        tolerance);
      t.tolerance = tolerance;
    }
    if (!resolveTarget(item["value"], t)) return;
    spec_.meet.push_back(std::move(t));
  }

  // A recorded name, a unit output, or an expression of unit outputs and time.
  bool resolveTarget(const YAML::Node& node, DesignTarget& t) {
    const auto recorded = std::find_if(model_.records.begin(), model_.records.end(),
                                       [&](const Record& r) { return r.name == t.value; });
    // Recorded names are tried before the text is parsed as an expression, so a record wins over
    // any other reading of the same text. A record whose name ends in ".*" does not count as a
    // single series.
    if (recorded != model_.records.end() && !recorded->name.ends_with(".*")) {
      t.series = recorded->name;
      return true;
    }
    std::vector<ExpressionName> names;
    try {
      const Expression expression(t.value);
      for (const std::string& name : expression.names()) {
        ExpressionName resolved{name, {}};
        // The name "time" belongs to no unit, so it skips the lookup and keeps the default
        // reference.
        if (name != "time" && !resolveOutput(name, resolved.output)) {
          error(node,
                fmt::format("target '{}': '{}' is neither a recorded value nor a unit output",
                            t.value, name),
                fmt::format("name a recorded value ({}) or write unit.output", recordedNames()));
          return false;
        }
        names.push_back(resolved);
      }
    } catch (const ExpressionError& e) {
      error(node, fmt::format("target '{}': bad expression: {}", t.value, e.what()),
            "write a recorded name, unit.output or an expression of unit outputs");
      return false;
    }
    Record record;
    record.where = t.where;
    record.unitWhere = t.where;
    // The whole text must be one output name. "condenser.condensing_pressure" is recorded as a
    // plain output, while "2 * condenser.condensing_pressure" also has a single name but differs
    // from it and becomes an expression.
    if (names.size() == 1 && names.front().name == t.value && names.front().output.unit >= 0) {
      record.output = names.front().output;
      record.name = model_.outputName(record.output);
    } else {
      record.isExpression = true;
      record.expression = t.value;
      record.names = std::move(names);
      record.unitLabel = "-";
      // Numbered by the targets accepted so far: with two in the draft, the next expression is
      // design_target_3.
      record.name = fmt::format("design_target_{}", spec_.meet.size() + 1);
    }
    t.series = record.name;
    // A unit output recorded under its own name is read from that record.
    const bool known = std::any_of(model_.records.begin(), model_.records.end(),
                                   [&](const Record& r) { return r.name == record.name; });
    // The series name was copied above, so the record can be moved. When the model already records
    // that name, the target carries no record of its own.
    if (!known) t.record = std::move(record);
    return true;
  }

  // Splits at the first dot, then tries the output's name and after that its number. For
  // "condenser.2" without an output named "2", the result is output 2 of that unit.
  bool resolveOutput(const std::string& name, OutputRef& ref) const {
    const auto dot = name.find('.');
    if (dot == std::string::npos) return false;
    const int unit = model_.unitIndex(name.substr(0, dot));
    if (unit < 0) return false;
    const std::string output = name.substr(dot + 1);
    const UnitModel& u = model_.units[static_cast<std::size_t>(unit)];
    for (std::size_t i = 0; i < u.outputNames.size(); ++i) {
      if (u.outputNames[i].name == output) {
        ref = {unit, static_cast<int>(i) + 1};
        return true;
      }
    }
    int number = 0;
    for (char c : output) {
      // The limit is tested before each further digit is added, so number stays at 100009 or below
      // and cannot overflow, however long the text is.
      if (c < '0' || c > '9' || number > 10000) return false;
      number = number * 10 + (c - '0');
    }
    // An empty text after the dot leaves number at 0 and is refused here. The upper end can be
    // tested only when the unit has output names; without them any number from 1 that the loop let
    // through is accepted.
    if (number < 1 || (!u.outputNames.empty() && number > static_cast<int>(u.outputNames.size())))
      return false;
    ref = {unit, number};
    return true;
  }

  std::string recordedNames() const {
    std::string names;
    for (const Record& r : model_.records) {
      // Only expression records are listed; the message around the list already tells the user to
      // write unit.output for the rest.
      if (r.isExpression) names += (names.empty() ? "" : ", ") + r.name;
    }
    return names.empty() ? "none recorded" : names;
  }

  void checkCounts(const YAML::Node& node) {
    const std::size_t vary = spec_.vary.size(), meet = spec_.meet.size();
    // Entries that failed are not in the lists, so after any problem the numbers would mislead. An
    // empty list has been reported already.
    if (vary == 0 || meet == 0 || problems_.size() != problemsBefore_) return;
    // Two varied values with one target fail either way. Two varied values with three targets pass
    // only with least_squares, and equal numbers pass in both cases.
    if (!spec_.leastSquares && vary != meet) {
      error(node,
            fmt::format("the design varies {} value{} but meets {} target{}: each target fixes "
                        "one varied value, so as many are needed of each",
                        vary, vary == 1 ? "" : "s", meet, meet == 1 ? "" : "s"),
            vary > meet ? "add a target, vary fewer values, or set least_squares: true"
                        : "vary more values, drop a target, or set least_squares: true");
    } else if (spec_.leastSquares && meet < vary) {
      error(node,
            fmt::format("a least-squares design needs at least as many targets as varied values "
                        "({} targets, {} varied)",
                        meet, vary),
            "add targets or vary fewer values");
    }
  }

  Model& model_;
  std::vector<Problem>& problems_;
  // Members are initialised in the order they are declared, so this one must stay below problems_,
  // which it reads.
  std::size_t problemsBefore_ = problems_.size();
  DesignSpec spec_;
};

}  // namespace

void readDesignSection(const YAML::Node& node, Model& model, std::vector<Problem>& problems) {
  // A model without a design section is valid, so this returns without a problem and leaves
  // model.design as it is.
  if (!node.IsDefined() || node.IsNull()) return;
  SectionReader(model, problems).read(node);
}

void setDesignSection(Model& model, const std::string& text, const std::string& where) {
  YAML::Node node;
  try {
    node = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    throw ModelError({{{where, e.mark.line + 1, e.mark.column + 1},
                       "",
                       e.msg,
                       "correct the YAML of the design section"}});
  }
  // All the work is done on a copy, so a section with problems leaves the caller's model,
  // including its earlier design, unchanged.
  Model changed = model;
  changed.design.reset();
  changed.path = where;  // the place of the section's problems
  std::vector<Problem> problems;
  // Tested here because readDesignSection takes an empty node for a model without a design and
  // would report nothing.
  if (node.IsNull()) {
    problems.push_back(fileProblem(where, "design: the section is empty", kSectionExample));
  } else {
    readDesignSection(node, changed, problems);
  }
  if (!problems.empty()) throw ModelError(problems);
  // Only the design is taken over; the path set on the copy served the problem positions and is
  // dropped with it.
  model.design = changed.design;
}

void setDesignTarget(Model& model, const std::string& value, double equals) {
  if (!model.design) {
    throw ModelError({fileProblem(
        model.path, fmt::format("design target '{}': the model has no design section", value),
        "add design: with vary and meet (docs/design.md)")});
  }
  // Copies of a model share one DesignSpec, so the change is made on a new one and the other
  // copies keep their value.
  auto changed = std::make_shared<DesignSpec>(*model.design);
  std::string targets;
  for (DesignTarget& t : changed->meet) {
    // The text must match the target exactly as the section wrote it; another spelling of the same
    // output is not found. The first match is changed and ends the search.
    if (t.value == value) {
      t.equals = equals;
      model.design = std::move(changed);
      return;
    }
    targets += (targets.empty() ? "" : ", ") + t.value;
  }
  throw ModelError({fileProblem(model.path, fmt::format("the design has no target '{}'", value),
                                fmt::format("use one of its targets: {}", targets))});
}

}  // namespace vornax::sim
