// Air heater. Expected outlets and heats come from air_reference_values.py in
// tests/components/common: the outlet of m (H(T_o) - H(T_i)) = min(Q_max, m c (T_set - T_i)), H the
// enthalpy integral of the specific heat of air (by Simpson's rule), found by bisection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::testing::expectBadInputs;
using vornax::testing::expectFatalReports;
using vornax::testing::kTolRelativeHeat;
using vornax::testing::kTolSubstitution_C;
using vornax::testing::ScriptedKernel;

// Inputs: T_i, P, m, eta, pressure drop, T_set, control.
const std::vector<double> kHeating = {10.0, 101.325, 1000.0, 0.9, 0.3, 40.0, 1.0};

class Type633Test : public ::testing::Test {
 protected:
  int addHeater(double capacity_kJh) {
    const int unit = kernel.addUnit(633, {capacity_kJh});
    kernel.initialize(unit, kHeating);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type633Test, HeatsToTheSetPointOrAsFarAsItsCapacityAllows) {
  struct Case {
    const char* name;
    double capacity, tOut_C, heat_kJh;
    // The outlet of the heater's own substitution from the set point ("T_o_stepped"): one pass
    // more moves it by 6e-8 K where the capacity binds.
    double tOutStepped_C;
  };
  const Case cases[] = {{"set point reached", 1.0e5, 40.0, 30331.870445267978, 40.0},
                        {"capacity binds", 2.0e4, 29.7999020442722, 2.0e4, 29.799901981473514}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addHeater(c.capacity);
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{10.0, 101.325, 0.0, 0.0, 0.0}));
    kernel.compute(unit, kHeating);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 1), c.tOut_C, kTolSubstitution_C);
    EXPECT_NEAR(kernel.output(unit, 1), c.tOutStepped_C, 1e-9);
    EXPECT_NEAR(kernel.output(unit, 2), 101.025, 1e-12);
    EXPECT_EQ(kernel.output(unit, 3), 1000.0);
    EXPECT_NEAR(kernel.output(unit, 4), c.heat_kJh, kTolRelativeHeat * c.heat_kJh);
    EXPECT_NEAR(kernel.output(unit, 5), c.heat_kJh / 0.9, kTolRelativeHeat * c.heat_kJh);
  }
}

// Each case follows a heating call, so stale outputs would show. A value that is not a number in
// the tests of flow, control or temperatures runs the heater instead.
TEST_F(Type633Test, DoesNotRunWithoutFlowControlOrDemand) {
  struct Case {
    const char* name;
    int index;
    double value;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"inlet at the set point", 6, 10.0, {10.0, 101.025, 1000.0, 0.0, 0.0}},
      {"inlet above the set point", 6, 5.0, {10.0, 101.025, 1000.0, 0.0, 0.0}},
      {"control 0.3", 7, 0.3, {10.0, 101.025, 1000.0, 0.0, 0.0}},
      {"no flow", 3, 0.0, {10.0, 101.325, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addHeater(1.0e5);
    kernel.compute(unit, kHeating);
    std::vector<double> inputs = kHeating;
    inputs[c.index - 1] = c.value;
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-12) << i;
  }
  // An inlet at the set point stays idle even with a flow that is not a number (which would run
  // it below the set point): no flow shown, no heat.
  {
    const int unit = addHeater(1.0e5);
    kernel.compute(unit, {10.0, 101.325, NAN, 0.9, 0.3, 10.0, 1.0});
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{10.0, 101.325, 0.0, 0.0, 0.0}));
  }
  const int unit = addHeater(1.0e5);
  std::vector<double> inputs = kHeating;
  inputs[6] = NAN;
  kernel.compute(unit, inputs);
  EXPECT_NEAR(kernel.output(unit, 1), 40.0, kTolSubstitution_C);
  // A set point that is not a number runs it too: at its capacity, with an outlet temperature that
  // is not a number either, so the fault shows.
  inputs[6] = 1.0;
  inputs[5] = NAN;
  kernel.compute(unit, inputs);
  EXPECT_NEAR(kernel.output(unit, 4), 1.0e5, 1e-6);
  EXPECT_TRUE(std::isnan(kernel.output(unit, 1)));
  // Control exactly 0.5 runs too.
  inputs[5] = 40.0;
  inputs[6] = 0.5;
  kernel.compute(unit, inputs);
  EXPECT_GT(kernel.output(unit, 4), 0.0);
}

TEST_F(Type633Test, ChecksItsParameterAndInputs) {
  const int bad = addHeater(0.0);
  expectFatalReports(kernel, bad, Report::Kind::BadParameter,
                     {{1, "The capacity must be greater than 0."}});
  kernel.clearErrors();
  const int unit = addHeater(1.0e5);
  expectBadInputs(kernel, unit, {10.0, -1.0, -1.0, 0.0, -0.5, 40.0, 1.0},
                  {{2, "The inlet air pressure is negative."},
                   {3, "The inlet air flow rate is negative."},
                   {4, "The thermal efficiency must be greater than 0."},
                   {5, "The pressure drop must be less than the inlet air pressure."},
                   {5, "The pressure drop is negative."}});
  // Two blanks after "efficiency".
  expectBadInputs(kernel, unit, {10.0, 100.0, 1.0, 1.0001, 100.0, 40.0, 1.0},
                  {{4, "The thermal efficiency  cannot be greater than 1."},
                   {5, "The pressure drop must be less than the inlet air pressure."}});
}

}  // namespace
