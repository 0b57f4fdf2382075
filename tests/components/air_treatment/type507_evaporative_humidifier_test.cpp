// Evaporative humidifier. The expected outlet comes from evaporative_reference.py in
// tests/components/common: the point where the inlet wet-bulb line (by the npm package psychrolib,
// at the outlet pressure) reaches the desired relative humidity; the component's 0.005 K steps stop
// at it or one step past it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/air/psychrometrics.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectBadInputs;
using vornax::testing::expectReports;
using vornax::testing::ScriptedKernel;

constexpr double kStep_K = 0.005;
constexpr double kParasitic_kJh = 900.0;

// Inputs: T, w, RH %, m, P, drop, control, desired RH %.
const std::vector<double> kDry = {30.0, 0.0, 30.0, 3000.0, 1.0, 0.001, 1.0, 60.0};

class Type507Test : public ::testing::Test {
 protected:
  int addHumidifier(const std::vector<double>& inputs = kDry) {
    const int unit = kernel.addUnit(507, {2.0, kParasitic_kJh});
    kernel.initialize(unit, inputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type507Test, DeclaresItsInterface) {
  const int unit = addHumidifier();
  const auto& d = kernel.declarations(unit);
  EXPECT_EQ(d.inputs, 8);
  EXPECT_EQ(d.outputs, 7);
  EXPECT_EQ(d.inputUnits.back(), "PC1");
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{30.0, 0.0, 30.0, 0.0, 1.0, 0.0, 0.0}));
}

// From 30 % to 60 % at 30 °C: the line reaches 60 % at 23.2709 °C, w = 0.0107134.
TEST_F(Type507Test, StepsDownTheWetBulbLineToTheDesiredHumidity) {
  const int unit = addHumidifier();
  kernel.compute(unit, kDry);
  ASSERT_FALSE(kernel.errorFound());
  const std::vector<double>& out = kernel.outputs(unit);
  const double tReached = 23.270851509341284;
  EXPECT_LE(out[0], tReached + 1e-9);
  EXPECT_GT(out[0], tReached - kStep_K - 1e-9);
  EXPECT_NEAR(out[1], 0.010713365423756048, 3e-6);
  EXPECT_GE(out[2], 60.0);
  EXPECT_LT(out[2], 60.05);
  EXPECT_EQ(out[3], 3000.0);
  EXPECT_DOUBLE_EQ(out[4], 0.999);
  EXPECT_EQ(out[5], kParasitic_kJh);
  // The inlet enthalpy by psychrolib (50.4256 kJ/kg at 30 °C, 30 %), the outlet's by the same
  // ASHRAE relation h = 1.006 t + w (2501 + 1.86 t) at the outlet found.
  const double hOut = 1.006 * out[0] + out[1] * (2501.0 + 1.86 * out[0]);
  EXPECT_NEAR(out[6], 3000.0 * (50.42560754120928 - hOut), 1e-6);
}

// Each case follows a humidifying call, so stale outputs would show.
TEST_F(Type507Test, DoesNotRunWhenOffOrAlreadyHumidEnough) {
  struct Case {
    const char* name;
    int index;
    double value;
  };
  const Case cases[] = {{"control 0", 7, 0.0},
                        {"desired below the inlet humidity after the drop", 8, 29.0},
                        {"desired equal to it", 8, 29.97},
                        {"no flow", 4, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addHumidifier();
    kernel.compute(unit, kDry);
    std::vector<double> inputs = kDry;
    inputs[c.index - 1] = c.value;
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    EXPECT_NEAR(out[0], 30.0, 1e-9);
    EXPECT_NEAR(out[2], 29.97, 1e-6);  // 30 % at the lower pressure: 30 * 0.999
    EXPECT_EQ(out[5], 0.0);
    EXPECT_NEAR(out[6], 0.0, 1e-9);
  }
}

// Saturation asked for: the steps end at the wet bulb, where the air is saturated. A desired
// humidity that is not a number passes the checks and lets the device run: the bounded loop ends
// one step below the wet bulb, on the saturated state.
TEST_F(Type507Test, EndsAtTheWetBulbEvenWhenTheDesiredHumidityIsNotANumber) {
  for (double desired : {100.0, std::nan("")}) {
    SCOPED_TRACE(desired);
    std::vector<double> inputs = kDry;
    inputs[7] = desired;
    const int unit = addHumidifier(inputs);
    const long before = kernel.serviceCalls(Service::MoistAir);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 3), 100.0, 1e-9);
    // The wet bulb of 30 °C, 30 % is about 18 °C: some 2400 steps, bounded.
    EXPECT_LT(kernel.serviceCalls(Service::MoistAir) - before, 2600);
    EXPECT_GT(kernel.output(unit, 1), 17.0);
    EXPECT_LT(kernel.output(unit, 1), 19.0);
  }
}

// The humidifier as first written: from the inlet dry bulb, one psychrometric state every 0.005 K
// down the wet-bulb line (t -= 0.005), until the desired humidity, the bound of the steps or one
// step below the wet bulb. Returns the outputs the device writes while running, for inlet humidity
// given as a relative humidity (humidity mode 2), or an empty vector when a state is refused.
std::vector<double> walkedOutputs(const std::vector<double>& in, long* states = nullptr) {
  double slots[9] = {in[4], in[0], 0.0, in[2] / 100.0};
  if (vornax::air::evaluate(2, slots) != vornax::air::Status::Ok) return {};
  const double dryBulb = slots[1], wetBulb = slots[2], enthalpy = slots[6];
  const double pOut = in[4] - in[5];
  const double desired = in[7] / 100.0;
  const int bound = static_cast<int>(std::ceil((dryBulb - wetBulb) / kStep_K)) + 2;
  double t = dryBulb, wb = wetBulb;
  double state[9] = {};
  for (int step = 0;; ++step) {
    state[0] = pOut, state[1] = t, state[2] = wb;
    if (vornax::air::evaluate(1, state) != vornax::air::Status::Ok) return {};
    if (states) ++*states;
    wb = state[2];
    if (state[3] >= desired || step >= bound || t < wetBulb - kStep_K) break;
    t -= kStep_K;
  }
  return {state[1],
          state[5],
          100.0 * state[3],
          in[3],
          pOut,
          kParasitic_kJh,
          in[3] * (enthalpy - state[6])};
}

// The device bisects the steps rather than walking them; it must stop exactly where the walk
// stops, bit for bit: over random inlets, for hot dry air taken to saturation (the walk's worst,
// some 27 000 states), and where the walk ends at its bound or below the wet bulb.
TEST_F(Type507Test, StopsBitForBitWhereTheWalkDownTheWetBulbLineStops) {
  std::vector<std::vector<double>> cases = {
      kDry,
      {190.0, 0.0, 0.2, 5000.0, 1.0, 0.001, 1.0, 100.0},  // hot dry air to saturation
      {190.0, 0.0, 0.2, 5000.0, 1.0, 0.001, 1.0, std::nan("")},
      {45.0, 0.0, 5.0, 2000.0, 0.8, 0.02, 1.0, 99.999},
      {-15.0, 0.0, 40.0, 2000.0, 1.0, 0.0, 1.0, 95.0},  // over ice, through no zero crossing
      {2.0, 0.0, 10.0, 2000.0, 1.0, 0.0, 1.0, 100.0},   // down through 0 °C
      // Saturated air asked for a humidity that is not a number runs: its wet bulb is its dry
      // bulb, so the first step lands exactly on the wet bulb less one step, which is not below
      // it; the walk ends at the second.
      {30.0, 0.0, 100.0, 2000.0, 1.0, 0.0, 1.0, std::nan("")},
  };
  std::mt19937_64 random(507);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 300; ++i) {
    const double rh = 1.0 + 89.0 * unit(random);
    cases.push_back({-30.0 + 220.0 * unit(random), 0.0, rh, 100.0 + 1e4 * unit(random),
                     0.5 + 1.5 * unit(random), 0.05 * unit(random), 1.0,
                     rh + (100.0 - rh) * unit(random)});
  }
  long walked = 0;
  for (const std::vector<double>& inputs : cases) {
    SCOPED_TRACE(::testing::PrintToString(inputs));
    const std::vector<double> expected = walkedOutputs(inputs, &walked);
    const int unit = addHumidifier(inputs);
    kernel.compute(unit, inputs);
    if (expected.empty()) {
      EXPECT_TRUE(kernel.errorFound());
      kernel.clearErrors();
      continue;
    }
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
    if (kernel.output(unit, 6) == 0.0) continue;  // humid enough already: the device is off
    EXPECT_EQ(kernel.outputs(unit), expected);
  }
  EXPECT_GT(walked, 100000);  // the walks really were long
}

// The device runs only while the air after the drop is drier than desired: a desired humidity
// exactly that of the unchanged air leaves it off; one a hair above runs it.
TEST_F(Type507Test, ADesiredHumidityExactlyThatOfTheAirLeavesItOff) {
  double unchanged[9] = {kDry[4], kDry[0], 0.0, kDry[2] / 100.0};
  ASSERT_EQ(vornax::air::evaluate(2, unchanged), vornax::air::Status::Ok);
  unchanged[0] = kDry[4] - kDry[5];  // the same humidity ratio and enthalpy at the outlet
  ASSERT_EQ(vornax::air::evaluate(7, unchanged), vornax::air::Status::Ok);
  const double rh = unchanged[3];
  double desiredPercent = 100.0 * rh;
  while (desiredPercent / 100.0 < rh) desiredPercent = std::nextafter(desiredPercent, 200.0);
  while (desiredPercent / 100.0 > rh) desiredPercent = std::nextafter(desiredPercent, 0.0);
  ASSERT_EQ(desiredPercent / 100.0, rh);
  std::vector<double> inputs = kDry;
  inputs[7] = desiredPercent;
  const int unit = addHumidifier(inputs);
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(unit, 6), 0.0) << "off at exactly the unchanged humidity";
  inputs[7] = std::nextafter(desiredPercent, 200.0);
  while (inputs[7] / 100.0 <= rh) inputs[7] = std::nextafter(inputs[7], 200.0);
  kernel.compute(unit, inputs);
  EXPECT_EQ(kernel.output(unit, 6), kParasitic_kJh) << "running just above it";
}

TEST_F(Type507Test, ReportsBadParametersAndInputs) {
  const int bad = kernel.addUnit(507, {0.4, -0.5});
  kernel.initialize(bad, kDry);
  expectReports(kernel, bad, Report::Kind::BadParameter,
                {{1, "The humidity mode must be 1 or 2."},
                 {2, "The parasitic energy draw cannot be negative."}});
  kernel.clearErrors();
  const int unit = addHumidifier();
  kernel.compute(unit, kDry);
  std::vector<double> inputs = kDry;
  inputs[7] = -1.0;
  expectBadInputs(kernel, unit, inputs, {{8, "The desired outlet relative humidity is negative."}});
  inputs[7] = 100.5;
  inputs[3] = -1.0;
  expectBadInputs(kernel, unit, inputs,
                  {{4, "The flow rate is negative."},
                   {8, "The desired outlet relative humidity is greater than 100."}});
}

TEST_F(Type507Test, AFailedPropertyCallInsideTheStepsSetsNoOutput) {
  const int unit = addHumidifier();
  kernel.compute(unit, kDry);
  const std::vector<double> before = kernel.outputs(unit);
  kernel.compute(unit, kDry);  // the same outputs again
  ASSERT_EQ(kernel.outputs(unit), before);
  std::vector<double> inputs = kDry;
  inputs[7] = 70.0;
  kernel.failService(Service::MoistAir, 1);
  kernel.compute(unit, inputs);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
}

}  // namespace
