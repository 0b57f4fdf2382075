// Changes to a loaded model without editing its file: `turbine.isentropic_efficiency=0.9`,
// `boiler.parameter1=5e8`, `simulation.stop=8760`. The vornax command applies them from `--set`;
// other front ends call the same functions. Each is checked as the loader checks the file, and a
// problem is raised as a ModelError whose place is the override itself, so that a user sees which
// one is at fault. Applied overrides are kept in Model::overrides, for the log and the summary.
//
// Keys:
//   simulation.KEY      start, stop, step, tolerance, max_iterations, acceleration
//   UNIT.NAME           a parameter or an input by its descriptor name
//   UNIT.parameterN     parameter N (from 1), one the file gives
//   UNIT.inputN         input N (from 1)
// Only constant inputs (or inputs the file leaves out) take a value; a connected, computed or
// file-read input is refused, as is a parameter that sets a number of ports (the connections of
// the file are written for the count it gives).
#pragma once

#include <string>

#include "kernel/sim/model.h"

namespace vornax::sim {

// Applies `key` = `value` (the value as text: a number, or for simulation.acceleration a word).
// On a problem the model is left as it was and ModelError is thrown.
void applyOverride(Model& model, const std::string& key, const std::string& value);

// The same for "key=value" as written on a command line.
void applyOverride(Model& model, const std::string& assignment);

}  // namespace vornax::sim
