// The checks a model needs once its units have declared themselves at the first call: the counts
// of parameters and inputs each unit was given against those it declared, the outputs that
// connections and records name, the unit codes on both sides of each connection, and unit codes a
// component did not declare (warnings).
#pragma once

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sim/model.h"

namespace vornax::sim {

// "input 3 (inlet_pressure)", or "input 3" without a descriptor name.
std::string inputLabel(const UnitModel& m, int number);

// `units[u]` is the kernel's unit of model.units[u].
void checkDeclarations(const Model& model, const std::vector<Unit*>& units,
                       std::vector<Problem>& errors, std::vector<Problem>& warnings);

}  // namespace vornax::sim
