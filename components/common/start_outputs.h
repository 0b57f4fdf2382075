// Start-time outputs shared by the steam-side exchangers between a fluid of constant specific heat
// and a water or steam stream (TYPE608, TYPE609, TYPE610, the condenser TYPE598 and the pinch-point
// generators TYPE617, TYPE636, TYPE637): inputs and outputs 1 and 2 are the
// fluid's temperature and flow, 3 to 6 the water's temperature, flow, pressure and enthalpy, and
// output 7 is the heat rate. Each outlet starts at its inlet state with no flow, and no heat.
#pragma once

#include "framework/kernel.h"

namespace vx::components {

inline void startFluidAndWaterOutputs() {
  setOutput(1, input(1));
  setOutput(2, 0.0);
  setOutput(3, input(3));
  setOutput(4, 0.0);
  setOutput(5, input(5));
  setOutput(6, input(6));
  setOutput(7, 0.0);
}

}  // namespace vx::components
