// What the tests of the closed feedwater heaters (TYPE621, TYPE622) share: a heater started from
// given inputs and stepped call by call, and the outputs of a heating call against a reference.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"

namespace vornax::testing {

class ClosedHeaterTest : public ::testing::Test {
 protected:
  ClosedHeaterTest(int type, double maximumSteam, const std::vector<double>& startInputs)
      : kernel(VORNAX_COMPONENT_LIBRARY) {
    heater = kernel.addUnit(type, {maximumSteam});
    kernel.initialize(heater, startInputs);
  }
  // A computing call and the end of the step.
  void step(const std::vector<double>& inputs) {
    kernel.compute(heater, inputs);
    kernel.endOfStep(heater);
  }
  ScriptedKernel kernel;
  int heater = 0;
};

// A heater of `type` started from `startInputs` and called once with `inputs`: outputs 1 to 13
// against `expected`, output 14 the steam flow received (input 2), and output 15, the count of
// the flow-balance watch, untouched. Returns the unit, for further checks.
inline int expectHeatingCall(ScriptedKernel& kernel, int type, double maximumSteam,
                             const std::vector<double>& startInputs,
                             const std::vector<double>& inputs,
                             const std::vector<double>& expected) {
  const int heater = kernel.addUnit(type, {maximumSteam});
  kernel.initialize(heater, startInputs);
  kernel.compute(heater, inputs);
  EXPECT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
  for (int i = 1; i <= 13; ++i) {
    expectClose(kernel.output(heater, i), expected[i - 1], "output " + std::to_string(i));
  }
  EXPECT_EQ(kernel.output(heater, 14), inputs[1]) << "steam flow received";
  EXPECT_EQ(kernel.output(heater, 15), 0.0) << "a computing call never sets the count";
  return heater;
}

}  // namespace vornax::testing
