// The checks of a model against what its units declared at their first call.
#include "kernel/sim/declaration_checks.h"

#include <fmt/format.h>

#include <algorithm>

#include "kernel/sim/display_units.h"
#include "kernel/sim/record_units.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

// Holds what each unit declared at its first call against the loaded model, and turns each
// difference into a Problem with a suggested fix. checkDeclarations builds a short-lived
// DeclarationChecks, whose run appends to the caller's two lists, so the findings for several
// units come back together. Counts are compared first, then connections, records, display units
// and the order of the first pass. The two vectors go in step: units[u] belongs to model.units[u].
// Input and output numbers start at 1 while the vectors start at 0, and inputLabel falls back to
// the bare number when an input has no name.
std::string inputLabel(const UnitModel& m, int number) {
  const auto at = static_cast<std::size_t>(number - 1);
  if (at < m.inputNames.size()) return fmt::format("input {} ({})", number, m.inputNames[at].name);
  return fmt::format("input {}", number);
}

namespace {

// Inputs not given that a message lists by name.
constexpr int kListed = 10;

// Reads the model and the units without changing either; the findings go to the lists passed to
// run.
class DeclarationChecks {
 public:
  DeclarationChecks(const Model& model, const std::vector<Unit*>& units)
      : model_(model), units_(units) {}

  void run(std::vector<Problem>& errors, std::vector<Problem>& warnings) {
    // The counts of all units are reported ahead of any connection, so a wrong number of inputs
    // stands in the list before the messages about single connections.
    for (std::size_t u = 0; u < units_.size(); ++u) {
      checkCounts(model_.units[u], units_[u]->declared, errors);
      checkCodesDeclared(model_.units[u], units_[u]->declared, warnings);
    }
    for (std::size_t u = 0; u < units_.size(); ++u) checkConnections(u, errors);
    for (const Record& record : model_.records) {
      // An output number of 0 or below names no single output, so there is nothing to look up. An
      // expression is checked through its names in the loop below instead.
      if (!record.isExpression && record.output.output > 0) {
        checkOutputExists(record.output, record.where, "", "record", errors);
      }
      for (const ExpressionName& name : record.names) {
        // A name with a negative unit index refers to no unit, and checkOutputExists would use
        // that index on units_.
        if (name.output.unit >= 0) {
          checkOutputExists(name.output, record.where, "", "record " + record.name, errors);
        }
      }
    }
    checkShownUnits(errors);
    for (std::size_t u = 0; u < units_.size(); ++u) checkFirstPass(u, warnings);
  }

  // A connection to a unit called later in the pass (or to the unit itself) reads, at the first
  // computing call, what that output holds before its unit has computed: 0 unless the component
  // set it at start time. Said once per such input without an initial value.
  void checkFirstPass(std::size_t u, std::vector<Problem>& warnings) const {
    const UnitModel& m = model_.units[u];
    for (const InputSource& in : m.inputs) {
      // Number 0 marks a gap, an input that was not given. Inputs of another kind than a
      // connection are passed over, and an initial value already settles what the first call
      // reads.
      if (in.number == 0 || in.kind != InputSource::Kind::Connection || in.initial) continue;
      // Units are called in list order, so a source with a smaller index has computed by the time
      // this unit runs. For unit 2, sources 0 and 1 give no warning, while unit 2 itself and unit
      // 3 do.
      if (in.from.unit < static_cast<int>(u)) continue;
      const std::string from = model_.outputName(in.from);
      const std::string& source = model_.units[static_cast<std::size_t>(in.from.unit)].name;
      const std::string whose =
          in.from.unit == static_cast<int>(u)
              ? "its own output"
              : fmt::format("an output of unit '{}', called later in each pass", source);
      // Reordering is suggested only when the source is another unit. No order helps a unit that
      // feeds itself, so its fix names the initial value alone.
      warnings.push_back(
          {in.where, m.name,
           fmt::format("{} is connected to {}, {}: the first computing call reads it before it "
                       "is computed (0 unless the component sets it at start time)",
                       inputLabel(m, in.number), from, whose),
           fmt::format(
               "give the value the first pass should use, e.g. {{from: {}, initial: ...}}{}", from,
               in.from.unit == static_cast<int>(u)
                   ? ""
                   : fmt::format(", or list '{}' before '{}'", source, m.name))});
    }
  }

  // The units asked for recorded outputs and summary values, against the codes the units declared.
  void checkShownUnits(std::vector<Problem>& errors) {
    std::vector<std::string> bases;
    for (const Record& record : model_.records) {
      const std::string code = outputCode(record.output);
      // Pushed before the skip below, so that bases has one entry per record and stays in step
      // with model_.records when the summary items are resolved against it.
      bases.push_back(recordBase(record, code));
      if (record.isExpression || record.displayUnit.empty()) continue;
      const UnitChoice choice = recordDisplayUnit(record, code);
      if (!choice.unit) {
        errors.push_back({record.unitWhere, "",
                          fmt::format("record {}: {}", record.name, choice.message), choice.fix});
      }
    }
    for (const SummaryItem& item : model_.summary) {
      const UnitChoice choice = summaryDisplayUnit(item, bases);
      if (!choice.unit) {
        errors.push_back({item.unitWhere, "",
                          fmt::format("summary '{}': {}", item.name, choice.message), choice.fix});
      }
    }
  }

  // The declared unit code of an output, "" when it has none or does not exist.
  std::string outputCode(const OutputRef& ref) const {
    if (ref.unit < 0 || ref.output < 1) return "";
    const Unit& source = *units_[static_cast<std::size_t>(ref.unit)];
    // An output that does not exist counts here as one without a code; checkOutputExists is what
    // reports it.
    if (ref.output > source.declared.outputs) return "";
    const auto at = static_cast<std::size_t>(ref.output - 1);
    return at < source.declared.outputUnits.size() ? source.declared.outputUnits[at] : "";
  }

  void checkCounts(const UnitModel& m, const Declarations& d, std::vector<Problem>& errors) {
    const std::string type = fmt::format("type {}", m.type);
    const int givenParameters = static_cast<int>(m.parameters.size());
    // A negative count means the component declared none, and the comparisons below would say
    // nothing useful about it. The unit gets this one error, naming the first negative count in
    // the order parameters, inputs, outputs.
    if (d.parameters < 0 || d.inputs < 0 || d.outputs < 0) {
      errors.push_back(
          {m.where, m.name,
           fmt::format("{} declared no count of its {} at the first call", type,
                       d.parameters < 0 ? "parameters" : (d.inputs < 0 ? "inputs" : "outputs")),
           "the component is faulty; report it to its author"});
      return;
    }
    if (d.parameters != givenParameters) {
      errors.push_back({m.parametersWhere, m.name,
                        fmt::format("the unit is given {}, but {} declared {} at its first call",
                                    counted(givenParameters, "parameter"), type, d.parameters),
                        fmt::format("give {} (see 'vornax describe {}')",
                                    counted(d.parameters, "parameter"), m.type)});
    }
    // The vector is indexed by input number and has entries with number 0 in its gaps, so its size
    // is not the number of inputs given.
    const int givenInputs = static_cast<int>(std::count_if(
        m.inputs.begin(), m.inputs.end(), [](const InputSource& in) { return in.number > 0; }));
    std::string missing;
    int notGiven = 0;
    // Collects the declared numbers that have no entry. With 12 of them, the first 10 are listed
    // and the text ends in "and 2 more".
    for (int number = 1; number <= d.inputs; ++number) {
      const auto at = static_cast<std::size_t>(number - 1);
      if (at < m.inputs.size() && m.inputs[at].number != 0) continue;
      if (++notGiven <= kListed) {
        missing += (missing.empty() ? "; not given: " : ", ") + inputLabel(m, number);
      }
    }
    if (notGiven > kListed) missing += fmt::format(" and {} more", notGiven - kListed);
    // Neither test is enough alone. With 3 declared and inputs 1, 2 and 4 given, both counts are
    // 3, yet input 3 is missing. With 4 given in a row and 3 declared, nothing is missing and only
    // the counts differ.
    if (d.inputs != givenInputs || !missing.empty()) {
      errors.push_back(
          {m.inputsWhere, m.name,
           fmt::format("the unit is given {}, but {} declared {} at its first call{}",
                       counted(givenInputs, "input"), type, d.inputs, missing),
           fmt::format("give {} (see 'vornax describe {}')", counted(d.inputs, "input"), m.type)});
    }
  }

  // Gathers the numbers of the blank codes into one warning for inputs and one for outputs, such
  // as "input 2, 5", instead of a warning for each code.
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

  // Codes of one quantity in different units (atm into kPa) take the conversion: passing the
  // value as it is would be wrong by the units' ratio. Other codes may be joined on purpose.
  static std::string mismatchFix(const std::string& fromName, const std::string& from,
                                 const std::string& to) {
    if (const auto conversion = conversionBetweenCodes(from, to)) {
      std::string expression = fmt::format("{} * {:.10g}", fromName, conversion->scale);
      // A scale of exactly 1 drops the product. Scale 1 with offset 273.15 gives "name + 273.15";
      // scale 101.325 without an offset gives "name * 101.325".
      if (conversion->scale == 1.0) expression = fromName;
      if (conversion->offset != 0.0) expression += fmt::format(" + {:.10g}", conversion->offset);
      return fmt::format(
          "the output is in {} and the input takes {}: convert it, writing "
          "{{expression: \"{}\"}} in its place",
          unitOfCode(from), unitOfCode(to), expression);
    }
    return fmt::format(
        "connect an output with code \"{}\", or write {{from: {}, allow_unit_mismatch: true}} if "
        "the connection is intended",
        to, fromName);
  }

  // ref.unit must be a valid index into units_, so callers whose names may lack a unit test it
  // first. The result lets checkConnections stop before it looks up the code of an output beyond
  // the declared ones.
  bool checkOutputExists(const OutputRef& ref, const SourcePosition& where, const std::string& unit,
                         const std::string& context, std::vector<Problem>& errors) {
    const Unit& source = *units_[static_cast<std::size_t>(ref.unit)];
    if (ref.output <= source.declared.outputs) return true;
    // A unit that declared no output count holds a negative number, which the message shows as 0
    // outputs.
    errors.push_back(
        {where, unit,
         fmt::format("{}: unit '{}' (type {}) has {}, so there is no output {}", context,
                     source.name, source.type,
                     counted(std::max(source.declared.outputs, 0), "output"), ref.output),
         fmt::format("use an output from 1 to {}", std::max(source.declared.outputs, 0))});
    return false;
  }

  void checkConnections(std::size_t u, std::vector<Problem>& errors) {
    const UnitModel& m = model_.units[u];
    const Unit& unit = *units_[u];
    // Codes are looked up by input number. With 2 inputs declared and 4 listed, the lookup would
    // run past the declared ones, so the whole unit is skipped. A negative count is below any size
    // and ends here too.
    if (unit.declared.inputs < static_cast<int>(m.inputs.size())) return;
    for (const InputSource& in : m.inputs) {
      const std::string label = inputLabel(m, in.number);
      for (const ExpressionName& name : in.names) {
        if (name.output.unit >= 0) checkOutputExists(name.output, in.where, m.name, label, errors);
      }
      // An expression has had the outputs it names checked for existence above, but it is not
      // compared by unit code; only a direct connection goes on from here.
      if (in.number == 0 || in.kind != InputSource::Kind::Connection) continue;
      if (!checkOutputExists(in.from, in.where, m.name, label, errors)) continue;
      const Unit& source = *units_[static_cast<std::size_t>(in.from.unit)];
      const std::string& to = unit.declared.inputUnits[static_cast<std::size_t>(in.number - 1)];
      const std::string& from =
          source.declared.outputUnits[static_cast<std::size_t>(in.from.output - 1)];
      // An error takes two declared codes that differ, without allow_unit_mismatch. A blank code
      // on either side passes here, since checkCodesDeclared warns about it.
      if (to.empty() || from.empty() || to == from || in.allowUnitMismatch) continue;
      const std::string fromName = model_.outputName(in.from);
      errors.push_back({in.where, m.name,
                        fmt::format("{}, unit code \"{}\", is connected to {}, unit code \"{}\"",
                                    label, to, fromName, from),
                        mismatchFix(fromName, from, to)});
    }
  }

 private:
  // Both members are references, so the caller's model and vector must outlive this object;
  // checkDeclarations uses it as a temporary within one call.
  const Model& model_;
  const std::vector<Unit*>& units_;
};

}  // namespace

// Appends to both lists and keeps what they already hold. Errors are not thrown, so the caller has
// to look at the list before going on.
void checkDeclarations(const Model& model, const std::vector<Unit*>& units,
                       std::vector<Problem>& errors, std::vector<Problem>& warnings) {
  DeclarationChecks(model, units).run(errors, warnings);
}

}  // namespace vornax::sim
