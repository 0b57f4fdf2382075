// Building component descriptors from constexpr tables, and the first-call declarations they drive.
//
//   constexpr VornaxVariable kInputs[] = {{"inlet_temperature", "TE1", "Inlet temperature"}, ...};
//   constexpr VornaxDescriptor kDescriptor = {596, "steam", "Pressure-reducing valve", "...",
//                                             vx::none(), vx::fixed(kInputs), vx::fixed(kOutputs)};
//   vx::declare(kDescriptor);  // at the first call
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "framework/catalogue.h"

namespace vx {

constexpr VornaxInterface none() {
  return {nullptr, 0, nullptr, 0};
}

template <std::size_t N>
constexpr VornaxInterface fixed(const VornaxVariable (&variables)[N]) {
  return {variables, static_cast<int>(N), nullptr, 0};
}

template <std::size_t N, std::size_t G>
constexpr VornaxInterface withGroups(const VornaxVariable (&variables)[N],
                                     const VornaxGroup (&groups)[G]) {
  return {variables, static_cast<int>(N), groups, static_cast<int>(G)};
}

template <std::size_t G>
constexpr VornaxInterface groupsOnly(const VornaxGroup (&groups)[G]) {
  return {nullptr, 0, groups, static_cast<int>(G)};
}

template <std::size_t N>
constexpr VornaxGroup group(const char* name, const VornaxVariable (&variables)[N],
                            int countParameter, int maxCount) {
  return {name, variables, static_cast<int>(N), countParameter, maxCount};
}

// Repetitions of each group: count of the group whose count parameter is p at [p - 1]. A missing or
// negative count declares nothing.
using GroupCounts = std::span<const int>;

int groupCount(const VornaxGroup& group, GroupCounts counts);
// Number of variables of an interface with the given group counts.
int variableCount(const VornaxInterface& interface, GroupCounts counts = {});
// Unit code of variable `index` (from 1); nullptr when out of range.
const VornaxVariable* variableAt(const VornaxInterface& interface, int index,
                                 GroupCounts counts = {});
// Name with the port number in place of '#'.
std::string expandedName(const char* pattern, int port);
// The unit code of a variable for the parameters given (the counts are the parameters' values):
// its unit by parameter resolved (see framework/unit_by_parameter.h).
std::string unitOf(const VornaxVariable& variable, GroupCounts parameters);

// The declarations of the first call, in the usual order: parameters, inputs, 0 derivatives,
// outputs, iteration mode 1, stored values (static, 0), then every input unit code in ascending
// order and every output unit code. `counts` are the parameters' values, which give the ports'
// counts and the codes of units by parameter.
void declare(const VornaxDescriptor& descriptor, GroupCounts counts = {});

// Pieces of the declaration, for components that declare in an order of their own.
void declareCounts(int parameters, int inputs, int outputs, int staticValues);
void declareInputUnit(int index, const char* code);
void declareOutputUnit(int index, const char* code);
void declareInputUnits(const VornaxInterface& inputs, GroupCounts counts = {});
void declareOutputUnits(const VornaxInterface& outputs, GroupCounts counts = {});

}  // namespace vx
