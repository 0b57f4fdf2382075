// What a design calculation gives back to people: the table `vornax design` prints, and the sized
// model file, which is the original text with each varied value replaced at its place in the file
// (found through the YAML marks) and a comment block at the top stating the design.
#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "kernel/sim/design_solver.h"
#include "kernel/sim/overrides.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

namespace {

// Where an override of `name` lands: a unit's parameter (from 0) or input (from 1).
struct Slot {
  // Stays below 0 when no place was found, which replacementFor turns into a refusal.
  int unit = -1;
  // Stays -1 when the override landed on an input; replacementFor chooses its branch by this
  // field.
  int parameter = -1;
  int input = 0;
};

// Looks at kind, number and constant alone, so slotOf does not notice a change in any other field
// of an input.
bool sameInput(const InputSource& a, const InputSource& b) {
  return a.kind == b.kind && a.number == b.number && a.constant == b.constant;
}

// Found by applying two different values and seeing what changed.
Slot slotOf(const Model& model, const DesignVariable& v) {
  // One trial may equal the value already in the model. For a parameter of 5 with bounds 5 and 8,
  // the first trial changes nothing and the second reveals the place. This needs min and max to
  // differ, which the reader of the design section insists on.
  for (double trial : {v.min, v.max}) {
    Model changed = model;
    // Seventeen significant digits carry a double through text unchanged.
    applyOverride(changed, v.name, fmt::format("{:.17g}", trial));
    for (std::size_t u = 0; u < model.units.size(); ++u) {
      const UnitModel& before = model.units[u];
      const UnitModel& after = changed.units[u];
      for (std::size_t k = 0; k < before.parameters.size(); ++k) {
        if (before.parameters[k] != after.parameters[k]) {
          return {static_cast<int>(u), static_cast<int>(k), 0};
        }
      }
      for (std::size_t i = 0; i < after.inputs.size(); ++i) {
        // An input list that has grown counts as a change too. Index i stands for input number i +
        // 1.
        if (i >= before.inputs.size() || !sameInput(before.inputs[i], after.inputs[i])) {
          return {static_cast<int>(u), -1, static_cast<int>(i) + 1};
        }
      }
    }
  }
  return {};
}

// The file may key an input by name or by number, so each key is tried against both. When nothing
// matches, the empty node returned fails the scalar test in replacementFor.
YAML::Node inputNode(const YAML::Node& inputs, const UnitModel& unit, int number) {
  if (!inputs || !inputs.IsMap()) return YAML::Node();
  const std::string name = static_cast<std::size_t>(number) <= unit.inputNames.size()
                               ? unit.inputNames[static_cast<std::size_t>(number - 1)].name
                               : "";
  for (auto it = inputs.begin(); it != inputs.end(); ++it) {
    const std::string key = it->first.Scalar();
    if (key == name || key == std::to_string(number)) return it->second;
  }
  return YAML::Node();
}

// Position and length refer to the text before any replacement, which is why sizedModelText has to
// apply them in a set order.
struct Replacement {
  std::size_t position = 0;
  std::size_t length = 0;
  std::string text;
};

[[noreturn]] void notInFile(const DesignVariable& v, const std::string& why) {
  throw ModelError(
      {{v.where, "", fmt::format("design: the sized file cannot state '{}': {}", v.name, why),
        "give the value in the model file as a plain number, then design again"}});
}

// Goes from the varied name to a slot, from the slot to a YAML node, and from the node's mark to
// an offset in the text. A scalar 5 at offset 40 and a value of 6.25 give position 40, length 1
// and the text 6.25.
Replacement replacementFor(const std::string& text, const YAML::Node& root, const Model& model,
                           const DesignVariable& v, double value) {
  const Slot slot = slotOf(model, v);
  if (slot.unit < 0) notInFile(v, "its place in the model was not found");
  const UnitModel& unit = model.units[static_cast<std::size_t>(slot.unit)];
  const YAML::Node unitNode = root["units"][static_cast<std::size_t>(slot.unit)];
  YAML::Node node;
  if (slot.parameter >= 0) {
    const YAML::Node parameters = unitNode["parameters"];
    if (parameters && parameters.IsSequence() &&
        static_cast<std::size_t>(slot.parameter) < parameters.size()) {
      node = parameters[static_cast<std::size_t>(slot.parameter)];
    }
  } else {
    node = inputNode(unitNode["inputs"], unit, slot.input);
  }
  if (!node || !node.IsScalar()) {
    notInFile(v, fmt::format("unit '{}' does not give it in the file", unit.name));
  }
  const std::size_t position = static_cast<std::size_t>(node.Mark().pos);
  const std::string& scalar = node.Scalar();
  // The mark of a quoted scalar stands on the quote, while Scalar() returns the content without
  // it. The comparison then fails, and the value is refused instead of the wrong characters being
  // overwritten.
  if (text.compare(position, scalar.size(), scalar) != 0) {
    notInFile(v, fmt::format("the value '{}' is quoted or spread over lines", scalar));
  }
  // The default format writes the shortest digits that read back as the same double.
  return {position, scalar.size(), fmt::format("{}", value)};
}

// The MetWithinStep case reads t.step, so a result with that status must have it filled in.
std::string statusText(const TargetResult& t) {
  switch (t.status) {
    case TargetStatus::Met:
      return "met";
    case TargetStatus::MetWithinStep:
      return fmt::format("met within the step of '{}': {} at {}, {} at {} (step {})",
                         t.step->variable, formatNumber(t.step->below_value),
                         formatNumber(t.step->below_x), formatNumber(t.step->above_value),
                         formatNumber(t.step->above_x), formatNumber(t.step->width()));
    case TargetStatus::NotMet:
      break;
  }
  return "not met";
}

std::string headline(const DesignResult& r) {
  return fmt::format("design at t = {} h ({}, {} evaluations, {:.3f} s): {}", formatNumber(r.at_h),
                     r.method, r.evaluations, r.seconds, r.met ? "every target met" : "NOT MET");
}

}  // namespace

// The text must be the one the model was read from, since units are found by index and values by
// offset. One value that cannot be placed throws before anything is replaced, so no partly sized
// text is returned.
std::string sizedModelText(const std::string& text, const Model& model,
                           const DesignResult& result) {
  if (!model.design) throw ModelError({fileProblem(model.path, "no design section")});
  const YAML::Node root = YAML::Load(text);
  std::vector<Replacement> replacements;
  for (std::size_t j = 0; j < model.design->vary.size(); ++j) {
    replacements.push_back(
        replacementFor(text, root, model, model.design->vary[j], result.values[j]));
  }
  // Works from the last position to the first, so that a change of length does not shift places
  // still to be written. Done first, turning 5 into 6.25 at offset 10 would move a value at offset
  // 40 to 43.
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.position > b.position; });
  std::string sized = text;
  for (const Replacement& r : replacements) sized.replace(r.position, r.length, r.text);
  std::string block = "# Sized by 'vornax design': " + headline(result) + "\n";
  for (std::size_t j = 0; j < result.names.size(); ++j) {
    block += fmt::format("#   {} = {}\n", result.names[j], result.values[j]);
  }
  for (const TargetResult& t : result.targets) {
    block += fmt::format("#   target {} = {}: reached {}, {}\n", t.value, formatNumber(t.equals),
                         formatNumber(t.reached), statusText(t));
  }
  // The block is put in front only now, because it would shift every position if it were added
  // before the replacements.
  return block + sized;
}

std::string formatDesign(const DesignResult& r) {
  std::string out = headline(r) + "\n";
  // Both tables share this width so that their columns line up; 8 is the least, which leaves room
  // for the headings "varied" and "target".
  std::size_t width = 8;
  for (const auto& n : r.names) width = std::max(width, n.size());
  for (const auto& t : r.targets) width = std::max(width, t.value.size());
  out += fmt::format("  {:<{}}  {:>16}\n", "varied", width, "value");
  for (std::size_t j = 0; j < r.names.size(); ++j) {
    out += fmt::format("  {:<{}}  {:>16.10g}\n", r.names[j], width, r.values[j]);
  }
  out += fmt::format("  {:<{}}  {:>16}  {:>16}  {:>10}  {}\n", "target", width, "equals", "reached",
                     "residual", "status");
  for (const TargetResult& t : r.targets) {
    out += fmt::format("  {:<{}}  {:>16.10g}  {:>16.10g}  {:>10.3g}  {}\n", t.value, width,
                       t.equals, t.reached, t.residual, statusText(t));
  }
  if (!r.failure.empty()) out += "  why: " + r.failure + "\n";
  return out;
}

}  // namespace vornax::sim
