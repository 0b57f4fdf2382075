// Dry-air expander. Expected outlets and powers come from air_reference_values.py in
// tests/components/common: the root of T_out = T_in - eta c T_in (1 - r^-e(c)) / c, with c the
// specific heat averaged between T_in and T_out by Simpson's rule, found by bisection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::expectBadInputs;
using vornax::testing::kTolSubstitution_C;

// Inputs: T_in, P_in, m, P_out, eta, control.
const std::vector<double> kRunning = {400.0, 800.0, 2000.0, 101.325, 0.85, 1.0};

class Type634Test : public vornax::testing::DryAirMachineTest {
 protected:
  Type634Test() : DryAirMachineTest(634, kRunning) {}
};

TEST_F(Type634Test, ExpandsWithTheSpecificHeatAveragedDownToTheOutlet) {
  const vornax::testing::MachineCase cases[] = {
      {"eta 0.85", kRunning, 154.99548135521843, 519869.0281053443},
      {"isentropic",
       {300.0, 500.0, 1000.0, 100.0, 1.0, 0.5},
       95.27090018450197,
       213988.60193656437},
  };
  for (const vornax::testing::MachineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addMachine();
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{400.0, 800.0, 0.0, 0.0}));
    kernel.compute(unit, c.inputs);
    vornax::testing::expectMachineOutputs(kernel, unit, c);
  }
}

// An outlet pressure of 0 is an expansion to vacuum: all of the inlet's c T is available, and the
// result stays finite.
// The substitution starts 25 K below the inlet and stops at the first pass that moves the outlet
// by less than 1 mK: its answer lies within about 1e-5 K of the root, on the side and at the
// distance that start and stop rule give. The outlet of air_reference_values.py's literal
// substitution ("T_stepped"); a start 1 % further or nearer, or one more pass, moves it by more
// than 1e-8 K.
TEST_F(Type634Test, SubstitutesFromTwentyFiveKelvinBelowTheInletToAMillikelvin) {
  const int unit = addMachine();
  kernel.compute(unit, {300.0, 500.0, 1000.0, 100.0, 1.0, 1.0});
  EXPECT_NEAR(kernel.output(unit, 1), 95.27091081844253, 2e-9);
}

TEST_F(Type634Test, ExpansionToZeroPressureStaysFinite) {
  const int unit = addMachine();
  kernel.compute(unit, {400.0, 800.0, 2000.0, 0.0, 0.85, 1.0});
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_TRUE(std::isfinite(kernel.output(unit, 1)));
  EXPECT_NEAR(kernel.output(unit, 1), 400.0 - 0.85 * 673.15, kTolSubstitution_C);
}

TEST_F(Type634Test, DoesNotRunWithoutFlowControlOrPressureDrop) {
  struct Case {
    const char* name;
    std::vector<double> inputs;
  };
  const Case cases[] = {{"control 0.49", {400.0, 800.0, 2000.0, 101.325, 0.85, 0.49}},
                        {"outlet at the inlet pressure", {400.0, 800.0, 2000.0, 800.0, 0.85, 1}},
                        {"outlet above the inlet pressure", {400.0, 800.0, 2000.0, 900.0, 0.85, 1}},
                        {"no flow", {400.0, 800.0, 0.0, 101.325, 0.85, 1.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addMachine();
    kernel.compute(unit, kRunning);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{400.0, 800.0, c.inputs[2], 0.0}));
  }
}

TEST_F(Type634Test, ReportsEveryFailedInputCheck) {
  const int unit = addMachine();
  expectBadInputs(kernel, unit, {20.0, -1.0, -1.0, -1.0, -0.1, 1.0},
                  {{2, "The inlet air pressure is negative."},
                   {3, "The inlet air flow rate is negative."},
                   {4, "The outlet air pressure is negative."},
                   {5, "The efficiency must be greater than 0."}});
  // Two blanks after "efficiency".
  expectBadInputs(kernel, unit, {20.0, 0.0, 0.0, 0.0, 1.0001, 1.0},
                  {{5, "The efficiency  cannot be greater than 1."}});
}

}  // namespace
