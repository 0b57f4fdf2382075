// Where an input's value comes from, for the log entry of a unit that reports the input as bad:
// "input 2 was -10 kg/h, read from the time series 'flow.csv', column 'flow'".
#pragma once

#include <string>

#include "kernel/sim/model.h"

namespace vornax::sim {

// `number` from 1; `code` the input's declared unit code ("" when none). "" when the model gives
// no such input.
std::string describeInputValue(const Model& model, const UnitModel& unit, int number, double value,
                               const std::string& code);

}  // namespace vornax::sim
