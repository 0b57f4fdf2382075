// Evaporative cooler. Expected outlets come from evaporative_reference.py in
// tests/components/common: the inlet wet bulb and the states on its line at the outlet pressure by
// the npm package psychrolib.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectBadInputs;
using vornax::testing::expectReports;
using vornax::testing::ScriptedKernel;

// The service finds wet bulbs to 1e-9 K.
constexpr double kTolTemperature_C = 1e-7;
constexpr double kTolHumidityRatio = 1e-9;
constexpr double kTolRelativeHumidity_percent = 1e-6;
constexpr double kTolHeat_kJh = 1e-3;
constexpr double kParasitic_kJh = 1800.0;

// Inputs: T, w, RH %, m, P, drop, control, efficiency.
const std::vector<double> kHot = {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 1.0, 0.8};

class Type506Test : public ::testing::Test {
 protected:
  int addCooler(double humidityMode, const std::vector<double>& inputs = kHot) {
    const int unit = kernel.addUnit(506, {humidityMode, kParasitic_kJh});
    kernel.initialize(unit, inputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type506Test, DeclaresItsInterfaceAndStartsFromTheInlet) {
  const int unit = addCooler(2);
  const auto& d = kernel.declarations(unit);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 2);
  EXPECT_EQ(d.inputs, 8);
  EXPECT_EQ(d.outputs, 7);
  EXPECT_EQ(d.inputUnits,
            (std::vector<std::string>{"TE1", "DM1", "PC1", "MF1", "PR4", "PR4", "CF1", "DM1"}));
  EXPECT_EQ(d.outputUnits,
            (std::vector<std::string>{"TE1", "DM1", "PC1", "MF1", "PR4", "PW1", "PW1"}));
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{35.0, 0.0, 20.0, 0.0, 1.0, 0.0, 0.0}));
}

// Each case follows a running call with efficiency 0.8, so stale outputs would show.
TEST_F(Type506Test, CoolsAlongTheWetBulbLineByItsEfficiency) {
  struct Case {
    const char* name;
    double humidityMode;
    std::vector<double> inputs;
    double t, w, rh, heat, parasitic;
  };
  const Case cases[] = {
      {"eps 0.8", 2, kHot, 22.0961857435185, 0.01233875594494071, 74.01804988287152,
       -1371.4773996236004, kParasitic_kJh},
      // Saturated at the inlet wet bulb, within the service's wet-bulb tolerance.
      {"eps 1",
       2,
       {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 1.0, 1.0},
       18.870232179398126,
       0.013689671498360628,
       99.99999999999997,
       -1691.6070676996285,
       kParasitic_kJh},
      // Only the pressure drops; the parasitic power is still drawn.
      {"eps 0",
       2,
       {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 1.0, 0.0},
       35.0,
       0.007000276739262119,
       20.01908824550003,
       -106.40529958150324,
       kParasitic_kJh},
      // A control signal of exactly 0.5 runs the cooler.
      {"control 0.5",
       2,
       {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 0.5, 0.8},
       22.0961857435185,
       0.01233875594494071,
       74.01804988287152,
       -1371.4773996236004,
       kParasitic_kJh},
      {"control 0.4",
       2,
       {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 0.4, 0.8},
       35.0,
       0.006986454817593505,
       19.980000000000004,
       0.0,
       0.0},
      // Humidity mode 1.6 rounds to 2; 0.6 rounds to 1, the humidity ratio given.
      {"mode 1.6", 1.6, kHot, 22.0961857435185, 0.01233875594494071, 74.01804988287152,
       -1371.4773996236004, kParasitic_kJh},
      {"humidity ratio given",
       0.6,
       {30.0, 0.008, 0.0, 3000.0, 1.0, 0.001, 1.0, 0.9},
       19.23425993688646,
       0.01247863013721939,
       89.27645836641372,
       -1112.2544727731522,
       kParasitic_kJh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> warmUp = c.inputs;
    warmUp[6] = 1.0;
    warmUp[7] = 0.8;
    const int unit = addCooler(c.humidityMode, c.inputs);
    kernel.compute(unit, warmUp);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    EXPECT_NEAR(out[0], c.t, kTolTemperature_C);
    EXPECT_NEAR(out[1], c.w, kTolHumidityRatio);
    EXPECT_NEAR(out[2], c.rh, kTolRelativeHumidity_percent);
    EXPECT_EQ(out[3], c.inputs[3]);
    EXPECT_DOUBLE_EQ(out[4], c.inputs[4] - c.inputs[5]);
    EXPECT_EQ(out[5], c.parasitic);
    EXPECT_NEAR(out[6], c.heat, kTolHeat_kJh);
  }
}

TEST_F(Type506Test, NoFlowDoesNotRun) {
  std::vector<double> inputs = kHot;
  const int unit = addCooler(2);
  kernel.compute(unit, inputs);
  inputs[3] = 0.0;
  kernel.compute(unit, inputs);
  EXPECT_NEAR(kernel.output(unit, 1), 35.0, 1e-9);
  EXPECT_EQ(kernel.output(unit, 4), 0.0);
  EXPECT_EQ(kernel.output(unit, 6), 0.0);
  EXPECT_EQ(kernel.output(unit, 7), 0.0);
}

TEST_F(Type506Test, ReportsBadParametersAndInputs) {
  const int bad = kernel.addUnit(506, {3.0, -1.0});
  kernel.initialize(bad, kHot);
  expectReports(kernel, bad, Report::Kind::BadParameter,
                {{1, "The humidity mode must be 1 or 2."},
                 {2, "The parasitic energy draw cannot be negative."}});
  kernel.clearErrors();

  const int unit = addCooler(2);
  kernel.compute(unit, kHot);
  expectBadInputs(kernel, unit, {35.0, -0.1, -1.0, -1.0, 1.0, -0.1, 1.0, -0.1},
                  {{2, "The humidity ratio is negative."},
                   {3, "The relative humidity is negative."},
                   {4, "The flow rate is negative."},
                   {6, "The pressure drop is negative."},
                   {8, "The saturation efficiency is negative."}});
  expectBadInputs(kernel, unit, {35.0, 0.0, 100.1, 1.0, 0.0, 0.0, 1.0, 1.1},
                  {{3, "The relative humidity is greater than 100."},
                   {5, "The atmospheric pressure is less than or equal to 0."},
                   {6, "The pressure drop is greater than the atmospheric pressure."},
                   {8, "The saturation efficiency is greater than 1."}});
  // A pressure drop equal to the atmospheric pressure is fatal.
  expectBadInputs(kernel, unit, {35.0, 0.0, 20.0, 1.0, 1.0, 1.0, 1.0, 0.5},
                  {{6, "The pressure drop is greater than the atmospheric pressure."}});
}

TEST_F(Type506Test, AFailedPropertyCallSetsNoOutput) {
  const int unit = addCooler(2);
  kernel.compute(unit, kHot);
  const std::vector<double> before = kernel.outputs(unit);
  kernel.failService(Service::MoistAir, 1);
  std::vector<double> inputs = kHot;
  inputs[7] = 0.5;
  kernel.compute(unit, inputs);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
}

// An efficiency that is not a number passes the checks and runs the cooler, but gives an outlet
// dry bulb the property service rejects: no outlet is written.
TEST_F(Type506Test, AnOutletThePropertyServiceRejectsSetsNoOutput) {
  const int unit = addCooler(2);
  kernel.compute(unit, kHot);
  const std::vector<double> before = kernel.outputs(unit);
  std::vector<double> inputs = kHot;
  inputs[7] = std::nan("");
  kernel.compute(unit, inputs);
  EXPECT_TRUE(kernel.errorFound() || !kernel.messages(unit).empty());
  EXPECT_EQ(kernel.outputs(unit), before);
}

}  // namespace
