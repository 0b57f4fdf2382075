// Counting, indexing and declaring the variables of a descriptor.
#include "framework/descriptor.h"

#include <cstring>

#include "framework/kernel_api.h"
#include "framework/unit_by_parameter.h"

namespace vx {

// `countParameter` counts from 1. At 0 the subtraction wraps to a huge index, but the test for
// values below 1 rejects it before `counts` is read. `maxCount` plays no part here.
int groupCount(const VornaxGroup& group, GroupCounts counts) {
  const auto at = static_cast<std::size_t>(group.countParameter - 1);
  if (group.countParameter < 1 || at >= counts.size()) return 0;
  return counts[at] > 0 ? counts[at] : 0;
}

int variableCount(const VornaxInterface& interface, GroupCounts counts) {
  long long total = interface.fixedCount;
  // Summed in `long long` because a count taken from a parameter can be large enough for the
  // product to overflow an int; the cap below then makes the narrowing cast fit.
  for (int g = 0; g < interface.groupCount; ++g) {
    total += static_cast<long long>(interface.groups[g].variableCount) *
             groupCount(interface.groups[g], counts);
  }
  return total > 1000000 ? 1000000 : static_cast<int>(total);
}

// Ports run through the fixed variables first, then group by group, one whole repetition after
// another. With 2 fixed variables and a group of 3 repeated twice, index 7 leaves rest 4, below
// the size 6, and 4 % 3 picks the group's second variable. An empty group has size 0, so it is
// passed over before the modulo.
const VornaxVariable* variableAt(const VornaxInterface& interface, int index, GroupCounts counts) {
  if (index < 1) return nullptr;
  if (index <= interface.fixedCount) return &interface.fixed[index - 1];
  long long rest = index - interface.fixedCount - 1;
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    const long long size = static_cast<long long>(group.variableCount) * groupCount(group, counts);
    if (rest < size) return &group.variables[rest % group.variableCount];
    rest -= size;
  }
  return nullptr;
}

std::string expandedName(const char* pattern, int port) {
  std::string name(pattern);
  const auto hash = name.find('#');
  // Only the first '#' is replaced; a pattern without one comes back unchanged.
  if (hash != std::string::npos) name.replace(hash, 1, std::to_string(port));
  return name;
}

void declareCounts(int parameters, int inputs, int outputs, int staticValues) {
  const int derivatives = 0;
  const int iterationMode = 1;
  const int dynamicValues = 0;
  SETNUMBEROFPARAMETERS(&parameters);
  SETNUMBEROFINPUTS(&inputs);
  SETNUMBEROFDERIVATIVES(&derivatives);
  SETNUMBEROFOUTPUTS(&outputs);
  SETITERATIONMODE(&iterationMode);
  SETNUMBERSTOREDVARIABLES(&staticValues, &dynamicValues);
}

void declareInputUnit(int index, const char* code) {
  SETINPUTUNITS(&index, code, std::strlen(code));
}

void declareOutputUnit(int index, const char* code) {
  SETOUTPUTUNITS(&index, code, std::strlen(code));
}

std::string unitOf(const VornaxVariable& variable, GroupCounts parameters) {
  return unitFor(variable.unit, [parameters](int p) -> std::optional<double> {
    // A parameter beyond the span yields no value, so its alternative is skipped: "TE1;p1=2:DM1"
    // gives DM1 for {2} but TE1 for an empty span.
    if (p < 1 || static_cast<std::size_t>(p) > parameters.size()) return std::nullopt;
    return parameters[static_cast<std::size_t>(p - 1)];
  });
}

void declareInputUnits(const VornaxInterface& inputs, GroupCounts counts) {
  const int count = variableCount(inputs, counts);
  for (int i = 1; i <= count; ++i) {
    // The dereference relies on `variableCount` and `variableAt` being given the same counts. The
    // temporary string lives until the call returns.
    declareInputUnit(i, unitOf(*variableAt(inputs, i, counts), counts).c_str());
  }
}

void declareOutputUnits(const VornaxInterface& outputs, GroupCounts counts) {
  const int count = variableCount(outputs, counts);
  for (int i = 1; i <= count; ++i) {
    declareOutputUnit(i, unitOf(*variableAt(outputs, i, counts), counts).c_str());
  }
}

void declare(const VornaxDescriptor& descriptor, GroupCounts counts) {
  declareCounts(variableCount(descriptor.parameters, counts),
                variableCount(descriptor.inputs, counts), variableCount(descriptor.outputs, counts),
                descriptor.staticValues);
  declareInputUnits(descriptor.inputs, counts);
  declareOutputUnits(descriptor.outputs, counts);
}

}  // namespace vx
