// Component sources and the expansion of descriptor interfaces into named variables.
#include "kernel/sim/component_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "framework/unit_by_parameter.h"
#include "kernel/platform.h"
#include "kernel/sim/streams.h"

namespace vornax::sim {

VornaxEntryPoint LibraryComponents::entry(int type) const {
  return library_.entry(type);
}

const VornaxDescriptor* LibraryComponents::descriptor(int type) const {
  return library_.descriptor(type);
}

// The catalogue is nullptr when the library exports none, and it is passed on as it is.
std::span<const VornaxStream> LibraryComponents::streams(int type) const {
  return streamsOfType(library_.catalogue(), type);
}

std::string LibraryComponents::describe() const {
  return fmt::format("the component library '{}'", library_.path());
}

// An unknown type gives nullptr, the same answer a loaded library gives, so callers can treat both
// sources alike.
VornaxEntryPoint ComponentTable::entry(int type) const {
  const auto found = components_.find(type);
  return found == components_.end() ? nullptr : found->second.entry;
}

const VornaxDescriptor* ComponentTable::descriptor(int type) const {
  const auto found = components_.find(type);
  return found == components_.end() ? nullptr : found->second.descriptor;
}

namespace {

// The group's count parameter is numbered from 1, so 2 reads parameters[1]. Its value is rounded
// to the nearest whole number: 2.6 gives 3 and 0.4 gives 0.
int repetitions(const VornaxGroup& group, const std::vector<double>& parameters) {
  const auto at = static_cast<std::size_t>(group.countParameter - 1);
  if (group.countParameter < 1 || at >= parameters.size()) return 0;
  const double value = parameters[at];
  if (!(value > 0.0)) return 0;  // negative, zero or not a number
  const double cap = group.maxCount > 0 ? group.maxCount : 1000.0;
  // The cap is applied while the value is still a double, so a huge or infinite parameter never
  // reaches the cast to int.
  return static_cast<int>(std::min(std::floor(value + 0.5), cap));
}

// Only the first '#' is replaced: "T#" with port 3 becomes "T3". A pattern without one gives each
// port the same name.
std::string portName(const char* pattern, int port) {
  std::string name(pattern ? pattern : "");
  const auto hash = name.find('#');
  if (hash != std::string::npos) name.replace(hash, 1, std::to_string(port));
  return name;
}

// The variable's unit code for these parameters (a unit by parameter resolved).
std::string unitFor(const VornaxVariable& variable, const std::vector<double>& parameters) {
  if (!variable.unit) return "";
  // The lookup takes parameter numbers from 1 and answers nullopt for one that does not exist,
  // instead of reading outside the vector.
  return vx::unitFor(variable.unit, [&parameters](int p) -> std::optional<double> {
    if (p < 1 || static_cast<std::size_t>(p) > parameters.size()) return std::nullopt;
    return parameters[static_cast<std::size_t>(p - 1)];
  });
}

NamedVariable named(const VornaxVariable& variable, std::string name,
                    const std::vector<double>& parameters) {
  return {std::move(name), unitFor(variable, parameters), variable.meaning ? variable.meaning : ""};
}

}  // namespace

// The order of the result is fixed variables first, then group by group and port by port. A group
// of "T#" and "m#" repeated twice gives T1, m1, T2, m2, not T1, T2, m1, m2.
std::vector<NamedVariable> expandInterface(const VornaxInterface& interface,
                                           const std::vector<double>& parameters) {
  std::vector<NamedVariable> variables;
  for (int i = 0; i < interface.fixedCount; ++i) {
    const VornaxVariable& v = interface.fixed[i];
    variables.push_back(named(v, v.name ? v.name : "", parameters));
  }
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    const int count = repetitions(group, parameters);
    for (int port = 1; port <= count; ++port) {
      for (int i = 0; i < group.variableCount; ++i) {
        const VornaxVariable& v = group.variables[i];
        variables.push_back(named(v, portName(v.name, port), parameters));
      }
    }
  }
  return variables;
}

}  // namespace vornax::sim
