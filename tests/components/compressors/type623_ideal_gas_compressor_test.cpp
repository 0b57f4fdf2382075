// Ideal-gas compressor, in closed form; the expected outlets are hand calculations,
// T_out = T_in + T_in ((P_out / P_in)^(R / cp) - 1) / eta and W = m cp (T_out - T_in), evaluated
// in python for air (cp 1.005, R 0.287) and helium (cp 5.193, R 2.077).
#include <gtest/gtest.h>

#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::testing::expectBadInputs;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

// Inputs: T_in, P_in, m, P_out, eta, control.
const std::vector<double> kAirInputs = {20.0, 100.0, 1000.0, 400.0, 0.8, 1.0};

// Each test gets a fresh kernel, but the cases looped over within a test share it, each adding its
// own unit, so errors left by one case could reach the next.
class Type623Test : public ::testing::Test {
 protected:
  // Start time uses the air inputs whatever the gas, so the start outputs are the same in every
  // case, and a bad parameter is reported during this call, before any compute.
  int addCompressor(double cp, double gasConstant) {
    const int unit = kernel.addUnit(623, {cp, gasConstant});
    kernel.initialize(unit, kAirInputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type623Test, CompressesInClosedForm) {
  struct Case {
    const char* name;
    double cp, gasConstant;
    std::vector<double> inputs;
    double tOut_C, power_kJh;
  };
  // For air, 4^(0.287 / 1.005) is about 1.4857, so the ideal rise is 293.15 K x 0.4857 = 142.4 K;
  // divided by 0.8 it is 178.0 K, which gives 197.98 °C. The ratio needs absolute temperature,
  // while inputs and outputs are in °C.
  const Case cases[] = {
      {"air", 1.005, 0.287, kAirInputs, 197.9792407514609, 178869.1369552182},
      // eta = 1 gives the isentropic temperature; c = 0.5 runs.
      {"helium, isentropic",
       5.193,
       2.077,
       {30.0, 200.0, 100.0, 600.0, 1.0, 0.5},
       197.2720811527053,
       86864.39174259987},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addCompressor(c.cp, c.gasConstant);
    // Before the first compute the unit shows the inlet temperature and pressure of the start
    // inputs, with no flow and no power.
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{20.0, 100.0, 0.0, 0.0}));
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 1), c.tOut_C, 1e-9);
    EXPECT_EQ(kernel.output(unit, 2), c.inputs[3]);
    EXPECT_EQ(kernel.output(unit, 3), c.inputs[2]);
    EXPECT_NEAR(kernel.output(unit, 4), c.power_kJh, 1e-6);
  }
}

TEST_F(Type623Test, DoesNotRunWithoutFlowControlOrPressureRatio) {
  // One condition fails per row: control just below 0.5, outlet pressure equal to the inlet's,
  // then zero flow.
  const std::vector<double> cases[] = {{20.0, 100.0, 1000.0, 400.0, 0.8, 0.49},
                                       {20.0, 100.0, 1000.0, 100.0, 0.8, 1.0},
                                       {20.0, 100.0, 0.0, 400.0, 0.8, 1.0}};
  for (const std::vector<double>& inputs : cases) {
    const int unit = addCompressor(1.005, 0.287);
    // A running call comes first, so that outputs left over from it would fail the comparison
    // below.
    kernel.compute(unit, kAirInputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    // The outlet-pressure input is ignored: the gas leaves at its inlet pressure.
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{20.0, 100.0, inputs[2], 0.0}));
  }
}

TEST_F(Type623Test, ChecksItsParametersAtStartTime) {
  struct Case {
    double cp, gasConstant;
    vornax::testing::ExpectedReports expected;
  };
  // With -1.0 and -0.5 both sign checks fail, and so does the comparison, since -0.5 is not less
  // than -1.0. Equal values are refused too, while 0.999 against 1.0 passes with an empty list.
  const Case cases[] = {
      {-1.0,
       -0.5,
       {{1, "The specific heat of the gas cannot be negative."},
        {2, "The gas constant cannot be negative."},
        {2, "The gas constant must be less than the specific heat of the gas."}}},
      {1.0, 1.0, {{2, "The gas constant must be less than the specific heat of the gas."}}},
      {1.0, 0.999, {}},
  };
  for (const Case& c : cases) {
    const int unit = addCompressor(c.cp, c.gasConstant);
    expectFatalReports(kernel, unit, Report::Kind::BadParameter, c.expected);
    EXPECT_EQ(kernel.output(unit, 2), 100.0);  // start time still sets its outputs
    kernel.clearErrors();
  }
}

TEST_F(Type623Test, ReportsEveryFailedInputCheck) {
  const int unit = addCompressor(1.005, 0.287);
  expectBadInputs(kernel, unit, {20.0, 0.0, -1.0, 0.0, 0.0, 1.0},
                  {{2, "The inlet pressure must be greater than 0."},
                   {3, "The inlet flow rate is negative."},
                   {4, "The outlet pressure must be greater than 0."},
                   {5, "The efficiency must be greater than 0."}});
  // The flow is 0 here, so the efficiency is checked even when the compressor would not run.
  expectBadInputs(kernel, unit, {20.0, 100.0, 0.0, 400.0, 1.0001, 1.0},
                  {{5, "The efficiency cannot be greater than 1."}});
}

}  // namespace
