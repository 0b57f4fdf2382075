// Dry-air compressor. Expected outlets and powers come from air_reference_values.py in
// tests/components/common: the root of the isentropic relation T_out = T_in + (T_in r^e(c) - T_in)
// / eta, with c the specific heat averaged between T_in and T_out by Simpson's rule, found by
// bisection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::expectBadInputs;

// Inputs: T_in, P_in, m, P_out, eta, control.
const std::vector<double> kRunning = {20.0, 101.325, 3600.0, 800.0, 0.82, 1.0};

class Type630Test : public vornax::testing::DryAirMachineTest {
 protected:
  Type630Test() : DryAirMachineTest(630, kRunning) {}
};

TEST_F(Type630Test, DeclaresItsInterfaceAndStartsFromTheInlet) {
  const int unit = addMachine();
  const auto& d = kernel.declarations(unit);
  EXPECT_EQ(d.parameters, 0);
  EXPECT_EQ(d.inputs, 6);
  EXPECT_EQ(d.outputs, 4);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "PR2", "MF1", "PR2", "DM1", "CF1"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "PR2", "MF1", "PW1"}));
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{20.0, 101.325, 0.0, 0.0}));
}

TEST_F(Type630Test, CompressesWithTheSpecificHeatAveragedUpToTheOutlet) {
  const vornax::testing::MachineCase cases[] = {
      {"ratio 7.9", kRunning, 295.73123161113256, 1029652.82531928},
      // Barely any ratio: the outlet is barely above the inlet.
      {"ratio 1.0001",
       {15.0, 100.0, 1000.0, 100.01, 0.8, 0.5},
       15.010242840018492,
       10.337011392058859},
      {"isentropic",
       {20.0, 100.0, 1000.0, 400.0, 1.0, 1.0},
       159.25910679477028,
       142547.67401526228},
  };
  for (const vornax::testing::MachineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addMachine();
    kernel.compute(unit, c.inputs);
    vornax::testing::expectMachineOutputs(kernel, unit, c);
  }
}

// The substitution starts 25 K above the inlet and stops at the first pass that moves the outlet
// by less than 1 mK: its answer lies within about 1e-5 K of the root, on the side and at the
// distance that start and stop rule give. The outlets of air_reference_values.py's literal
// substitution ("T_stepped"); a start 1 % further or nearer, or one more pass, moves them by more
// than 1e-8 K.
TEST_F(Type630Test, SubstitutesFromTwentyFiveKelvinAboveTheInletToAMillikelvin) {
  const struct {
    std::vector<double> inputs;
    double tStepped_C;
  } cases[] = {{kRunning, 295.7312447575147},
               {{20.0, 100.0, 1000.0, 400.0, 1.0, 1.0}, 159.25909867776113}};
  for (const auto& c : cases) {
    const int unit = addMachine();
    kernel.compute(unit, c.inputs);
    EXPECT_NEAR(kernel.output(unit, 1), c.tStepped_C, 2e-9);
  }
}

// Each case follows a running call, so stale outputs would show. An inlet pressure of 0 would
// give an infinite pressure ratio: the stream is not compressed.
TEST_F(Type630Test, DoesNotRunWithoutFlowControlOrPressureRatio) {
  struct Case {
    const char* name;
    std::vector<double> inputs;
  };
  const Case cases[] = {{"control 0.49", {20.0, 101.325, 3600.0, 800.0, 0.82, 0.49}},
                        {"outlet at the inlet pressure", {20.0, 101.325, 3600.0, 101.325, 0.82, 1}},
                        {"no flow", {20.0, 101.325, 0.0, 800.0, 0.82, 1.0}},
                        {"inlet pressure 0", {20.0, 0.0, 3600.0, 800.0, 0.82, 1.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addMachine();
    kernel.compute(unit, kRunning);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 1), 20.0, 1e-12);
    EXPECT_EQ(kernel.output(unit, 2), c.inputs[1]);
    EXPECT_EQ(kernel.output(unit, 3), c.inputs[2]);
    EXPECT_EQ(kernel.output(unit, 4), 0.0);
  }
}

// An efficiency that is not a number fails no check and runs the compressor: the substitution
// never settles and ends after its pass limit, with outputs that show the fault.
// A flow that is not a number passes the checks but does not run the machine: it shows no flow
// ("the larger of 0 and m"), no power.
TEST_F(Type630Test, AFlowThatIsNotANumberShowsNoFlow) {
  const int unit = addMachine();
  kernel.compute(unit, kRunning);
  std::vector<double> inputs = kRunning;
  inputs[2] = std::nan("");
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{20.0, 101.325, 0.0, 0.0}));
}

TEST_F(Type630Test, AnEfficiencyThatIsNotANumberEndsAtThePassLimit) {
  const int unit = addMachine();
  kernel.compute(unit, {20.0, 101.325, 3600.0, 800.0, NAN, 1.0});
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_TRUE(std::isnan(kernel.output(unit, 1)));
  EXPECT_EQ(kernel.output(unit, 2), 800.0);
  EXPECT_TRUE(std::isnan(kernel.output(unit, 4)));
}

// A pressure ratio of 272 from 120 °C would take the air past 3000 K, where the mean specific heat
// of the correlation falls below the gas constant (0.0089 kJ/(kg K) at the sixth pass, by hand
// from its antiderivative) and the substitution runs away: a fatal message, and the outputs of the
// call before stay. Just short of that, at a ratio of 100 from 20 °C, the compressor still answers.
TEST_F(Type630Test, StopsWhereTheSpecificHeatCorrelationEnds) {
  const int unit = addMachine();
  kernel.compute(unit, kRunning);
  const std::vector<double> before = kernel.outputs(unit);
  kernel.compute(unit, {120.0, 3.6702220187685968, 957030.0, 1000.0, 0.9179434123342507, 0.5});
  ASSERT_TRUE(kernel.errorFound());
  const auto messages = kernel.messages(unit);
  ASSERT_EQ(messages.size(), 1u) << kernel.firstText(unit);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_EQ(messages[0].text,
            "The compressed air leaves the range of the specific-heat correlation of air: its mean "
            "specific heat falls to the gas constant or below. The pressure ratio is too large for "
            "the inlet temperature.");
  EXPECT_EQ(kernel.outputs(unit), before);

  kernel.clearErrors();
  kernel.compute(unit, {20.0, 100.0, 1000.0, 10000.0, 0.9, 1.0});
  EXPECT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  EXPECT_TRUE(std::isfinite(kernel.output(unit, 1)));
  EXPECT_GT(kernel.output(unit, 1), 700.0);
}

TEST_F(Type630Test, ReportsEveryFailedInputCheck) {
  const int unit = addMachine();
  expectBadInputs(kernel, unit, {20.0, -1.0, -1.0, -1.0, 0.0, 1.0},
                  {{2, "The inlet air pressure is negative."},
                   {3, "The inlet air flow rate is negative."},
                   {4, "The outlet air pressure is negative."},
                   {5, "The efficiency must be greater than 0."}});
  expectBadInputs(kernel, unit, {20.0, 0.0, 0.0, 0.0, 1.0001, 1.0},
                  {{5, "The efficiency cannot be greater than 1."}});
  kernel.compute(unit, {NAN, NAN, NAN, NAN, NAN, NAN});
  EXPECT_FALSE(kernel.errorFound());
}

}  // namespace
