// Water and steam injection humidifier. Expected outlets come from humidifier_reference.py in
// tests/components/common: the roots of the mixing balance with saturation states from
// python3-iapws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::Report;
using vornax::testing::expectBadInputs;
using vornax::testing::expectReports;
using vornax::testing::ScriptedKernel;

// The search stops at a residual of 0.01 kJ/kg dry air, about 0.01 K.
constexpr double kTolTemperature_C = 0.02;
constexpr double kTolHumidityRatio = 2e-5;
constexpr double kTolRelativeHumidity_percent = 0.2;
constexpr double kTolInjection_kgh = 0.1;
constexpr double kDrop_kPa = 0.1;
constexpr const char* kNoSolution =
    "The water/steam injection device could not find a solution at the timestep.  No injection "
    "has been done and the inlet conditions have been set to the outlet conditions.";

// Inputs: T, w, RH %, dry-air flow, P (atm), water T, supply, water P, water h, control, desired.
const std::vector<double> kSteam = {20.0,  0.0, 30.0,   5000.0, 1.0, 110.0,
                                    100.0, 143, 2691.0, 1.0,    50.0};

// Water at 20 °C sprayed into warm, dry air to a humidity ratio of 0.010 (humidity mode 1).
const std::vector<double> kSpray = {35.0,  0.005, 0.0,  3000.0, 1.0,  20.0,
                                    100.0, 300.0, 84.0, 1.0,    0.010};

class Type624Test : public ::testing::Test {
 protected:
  int addHumidifier(double mode, const std::vector<double>& inputs = kSteam) {
    const int unit = kernel.addUnit(624, {kDrop_kPa, mode});
    kernel.initialize(unit, inputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type624Test, DeclaresTheDesiredHumidityByTheHumidityMode) {
  struct Case {
    double mode;
    const char* code;
  };
  for (const Case& c : {Case{1.0, "DM1"}, Case{1.6, "PC1"}, Case{2.0, "PC1"}}) {
    SCOPED_TRACE(c.mode);
    const int unit = addHumidifier(c.mode);
    const auto& d = kernel.declarations(unit);
    EXPECT_EQ(d.typeVersion, 17);
    EXPECT_EQ(d.parameters, 2);
    EXPECT_EQ(d.inputs, 11);
    EXPECT_EQ(d.outputs, 13);
    EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "DM1", "PC1", "MF1", "PR2", "TE1",
                                                      "MF1", "PR2", "SE1", "CF1", c.code}));
    EXPECT_EQ(d.outputUnits,
              (std::vector<std::string>{"TE1", "DM1", "PC1", "MF1", "PR2", "TE1", "MF1", "PR2",
                                        "SE1", "MF1", "MF1", "MF1", "DM1"}));
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{20.0, 0.0, 30.0, 0.0, 1.0, 110.0, 0.0, 143,
                                                         2691.0, 0.0, 0.0, 0.0, 0.0}));
  }
}

TEST_F(Type624Test, ReportsTheHumidityModeAtTheFirstCallAndTheDropAtStartTime) {
  struct Case {
    std::vector<double> parameters;
    vornax::testing::ExpectedReports expected;
  };
  const Case cases[] = {{{-1.0, 0.4},
                         {{2, "The humidity mode cannot be less than 1."},
                          {1, "The pressure drop cannot be negative."}}},
                        {{0.0, 2.5}, {{2, "The humidity mode cannot be greater than 2."}}}};
  for (const Case& c : cases) {
    const int unit = kernel.addUnit(624, c.parameters);
    kernel.initialize(unit, kSteam);
    expectReports(kernel, unit, Report::Kind::BadParameter, c.expected);
    EXPECT_EQ(kernel.reports(unit).front().call, vornax::CallKind::FirstCall);
    kernel.clearErrors();
  }
}

TEST_F(Type624Test, InjectsToTheDesiredHumidityOrAsMuchAsTheSupplyGives) {
  struct Case {
    const char* name;
    double mode;
    std::vector<double> inputs;
    double t, w, rh, delivered, needed;
  };
  const Case cases[] = {
      {"steam to 50 %", 2, kSteam, 20.474308983025175, 0.007489924286808453, 50.0,
       15.759925559720244, 15.759925559720244},
      // Water spray into warm, dry air: the outlet is cooler than the inlet.
      {"water spray to w = 0.010", 1, kSpray, 22.899063260790705, 0.01, 57.329222206620955, 15.0,
       15.0},
      {"steam, supply short",
       2,
       {20.0, 0.0, 30.0, 5000.0, 1.0, 110.0, 5.0, 143, 2691.0, 1.0, 50.0},
       20.151058490001844,
       0.005337939174864404,
       36.47778074353568,
       5.0,
       15.759925559720244},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addHumidifier(c.mode, c.inputs);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    const double supply = c.inputs[6];
    EXPECT_NEAR(out[0], c.t, kTolTemperature_C);
    EXPECT_NEAR(out[1], c.w, kTolHumidityRatio);
    EXPECT_NEAR(out[2], c.rh, kTolRelativeHumidity_percent);
    EXPECT_EQ(out[3], c.inputs[3]);
    EXPECT_DOUBLE_EQ(out[4], (101.325 - kDrop_kPa) / 101.325);
    EXPECT_EQ(out[5], c.inputs[5]);
    EXPECT_NEAR(out[6], supply - c.delivered, kTolInjection_kgh);
    EXPECT_EQ(out[7], c.inputs[7]);
    EXPECT_EQ(out[8], c.inputs[8]);
    EXPECT_NEAR(out[9], c.delivered, kTolInjection_kgh);
    EXPECT_NEAR(out[10], c.needed, kTolInjection_kgh);
    EXPECT_DOUBLE_EQ(out[11], c.inputs[3] * (1.0 + out[1]));
    EXPECT_GE(out[12], 2.0);
    EXPECT_LE(out[12], 100.0);
    // The water balance: what is delivered and what passes on make the supply.
    EXPECT_NEAR(out[6] + out[9], supply, 1e-9);
  }
}

// Each case follows a call that injected, so stale outputs would show; the pass count is the
// unit's own from that call.
TEST_F(Type624Test, OffPassesAirAndWaterUnchangedWithoutPressureDrop) {
  struct Case {
    const char* name;
    int index;
    double value;
  };
  const Case cases[] = {{"control 0.4", 10, 0.4},
                        {"already at the desired humidity", 11, 30.0},
                        {"no water", 7, 0.0},
                        {"air at 0 °C", 1, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addHumidifier(2);
    kernel.compute(unit, kSteam);
    const double passes = kernel.output(unit, 13);
    std::vector<double> inputs = kSteam;
    inputs[c.index - 1] = c.value;
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    EXPECT_EQ(out[0], inputs[0]);
    EXPECT_EQ(out[2], 30.0);
    EXPECT_EQ(out[3], 5000.0);
    EXPECT_DOUBLE_EQ(out[4], 1.0);
    for (int i = 6; i <= 9; ++i) EXPECT_EQ(out[i - 1], inputs[i - 1]) << i;
    EXPECT_EQ(out[9], 0.0);
    EXPECT_EQ(out[10], 0.0);
    EXPECT_EQ(out[12], passes);
  }
}

// In humidity mode 1 the device is off from an inlet humidity ratio equal to the desired one, and
// the relative humidity it shows is the inlet's, 100 w P / (w + 0.622) / p_sat (p_sat(35 °C) =
// 5.62862014412138 kPa from python3-iapws). Each case follows a call that injected.
TEST_F(Type624Test, ModeOneIsOffFromTheDesiredHumidityRatioAndShowsTheInletHumidity) {
  struct Case {
    const char* name;
    double w, desired, control, rh;
  };
  const Case cases[] = {{"as humid as desired", 0.005, 0.005, 1.0, 14.35546072354676},
                        {"more humid than desired", 0.010, 0.005, 1.0, 28.483778081214613},
                        {"control 0", 0.005, 0.010, 0.0, 14.35546072354676}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addHumidifier(1, kSpray);
    kernel.compute(unit, kSpray);
    const double passes = kernel.output(unit, 13);
    std::vector<double> inputs = kSpray;
    inputs[1] = c.w;
    inputs[9] = c.control;
    inputs[10] = c.desired;
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.output(unit, 1), 35.0);
    EXPECT_EQ(kernel.output(unit, 2), c.w);
    EXPECT_NEAR(kernel.output(unit, 3), c.rh, 1e-6);
    EXPECT_EQ(kernel.output(unit, 5), 1.0);
    EXPECT_EQ(kernel.output(unit, 7), 100.0);
    EXPECT_EQ(kernel.output(unit, 10), 0.0);
    EXPECT_EQ(kernel.output(unit, 13), passes);
  }
}

// A supply exactly the need (3000 kg/h x (0.010 - 0.005) = 15 kg/h, exact in binary) is not short:
// the first search's answer stands, as with plenty of supply, and nothing passes on.
TEST_F(Type624Test, ASupplyExactlyTheNeedIsNotShort) {
  const int plenty = addHumidifier(1, kSpray);
  kernel.compute(plenty, kSpray);
  std::vector<double> inputs = kSpray;
  inputs[6] = 15.0;
  const int exact = addHumidifier(1, inputs);
  kernel.compute(exact, inputs);
  ASSERT_FALSE(kernel.errorFound());
  for (int i : {1, 2, 3, 10, 11, 13}) EXPECT_EQ(kernel.output(exact, i), kernel.output(plenty, i));
  EXPECT_EQ(kernel.output(exact, 7), 0.0);
}

TEST_F(Type624Test, NoDryAirNeedsNoInjectionAndPassesTheSupply) {
  std::vector<double> inputs = kSteam;
  inputs[3] = 0.0;
  const int unit = addHumidifier(2, inputs);
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(unit, 7), 100.0);
  EXPECT_EQ(kernel.output(unit, 10), 0.0);
  EXPECT_EQ(kernel.output(unit, 11), 0.0);
  EXPECT_EQ(kernel.output(unit, 12), 0.0);
}

// Steam at 3500 kJ/kg cannot bring air of 30 °C, 10 % to 95 %: the balance has no root. The
// search ends after 100 passes with the inlet air (and the pressure drop), and the end of the
// step warns once. Another unit that is off keeps its own pass count and does not warn.
TEST_F(Type624Test, ASearchWithoutSolutionWarnsAtTheEndOfTheStep) {
  const std::vector<double> hot = {30.0,  0.0, 10.0,   5000.0, 1.0, 110.0,
                                   100.0, 143, 3500.0, 1.0,    95.0};
  const int failing = addHumidifier(2, hot);
  std::vector<double> off = kSteam;
  off[9] = 0.0;
  const int idle = addHumidifier(2, off);
  kernel.compute(failing, hot);
  kernel.compute(idle, off);
  ASSERT_FALSE(kernel.errorFound());
  const std::vector<double>& out = kernel.outputs(failing);
  EXPECT_EQ(out[0], 30.0);
  EXPECT_EQ(out[2], 10.0);
  EXPECT_DOUBLE_EQ(out[4], (101.325 - kDrop_kPa) / 101.325);
  EXPECT_EQ(out[6], 100.0);
  EXPECT_EQ(out[9], 0.0);
  EXPECT_EQ(out[10], 0.0);
  EXPECT_EQ(out[12], 101.0);
  EXPECT_EQ(kernel.output(idle, 13), 0.0);

  kernel.endOfStep(failing);
  kernel.endOfStep(idle);
  const std::vector<Report> messages = kernel.messages(failing);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_EQ(messages[0].index, -1);
  EXPECT_EQ(messages[0].text, kNoSolution);
  EXPECT_TRUE(kernel.messages(idle).empty());
}

// The search stops at the first pass whose residual is within 0.01 kJ/kg, the dry air's specific
// heat taken at the inlet temperature. At 35 °C one residual lies 8e-5 kJ/kg above 0.01, so a stop
// a hair looser ends a pass early; over the 26 K of cooling at 60 °C a specific heat from 2.7 K
// off the inlet moves a residual across a decision. Temperatures and pass counts from
// humidifier_reference.py's literal stepping (python3-iapws).
TEST_F(Type624Test, TheSearchStopsAtAHundredthWithTheSpecificHeatOfTheInlet) {
  struct Case {
    double t, desired, tOut, passes;
  };
  for (const Case& c : {Case{35.0, 0.00825, 27.10999999999999, 15.0},
                        Case{60.0, 0.0155, 34.369999999999976, 23.0}}) {
    SCOPED_TRACE(c.t);
    std::vector<double> inputs = kSpray;
    inputs[0] = c.t;
    inputs[10] = c.desired;
    const int unit = addHumidifier(1, inputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 1), c.tOut, 1e-9);
    EXPECT_EQ(kernel.output(unit, 13), c.passes);
  }
}

// Water sprayed into warm air with a supply short of the need: the second search starts from the
// inlet temperature with the first search's last residual to compare with, which its first
// residual exceeds, so it steps up 1 K and then walks down 0.1 K a pass to its root. Without the
// carried residual it would step 10 K down and end in 11 to 15 passes. The walk puts the pass
// count at each side of the warning's "100 or more passes": 99 (no warning), 100 (converged at the
// last pass: a warning) and 101 (stopped at the limit with the temperature reached: a warning, the
// supply delivered all the same). Temperatures and pass counts from humidifier_reference.py, which
// steps literally with python3-iapws saturation states; no residual lies within 1e-3 kJ/kg of a
// decision of the search.
TEST_F(Type624Test, TheSecondSearchCarriesTheResidualAndWarnsFromOneHundredPasses) {
  struct Case {
    double supply;
    double t;
    double passes;
    bool warns;
  };
  const Case cases[] = {{10.2, 26.739999999999874, 99.0, false},
                        {10.05, 26.85999999999988, 100.0, true},
                        {10.15, 26.759999999999877, 101.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.supply);
    std::vector<double> inputs = kSpray;
    inputs[6] = c.supply;
    const int unit = addHumidifier(1, inputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 1), c.t, 1e-9);
    EXPECT_DOUBLE_EQ(kernel.output(unit, 2), 0.005 + c.supply / 3000.0);
    EXPECT_NEAR(kernel.output(unit, 7), 0.0, 1e-9);
    EXPECT_NEAR(kernel.output(unit, 10), c.supply, 1e-9);
    EXPECT_NEAR(kernel.output(unit, 11), 15.0, 1e-9);
    EXPECT_EQ(kernel.output(unit, 13), c.passes);
    kernel.endOfStep(unit);
    EXPECT_EQ(kernel.messages(unit).size(), c.warns ? 1u : 0u);
  }
}

// A desired humidity ratio or a steam enthalpy that is not a number passes the checks and runs
// the device, but leaves the search without direction: it ends as a search without solution
// (inlet air, no injection, 101 passes and the warning), not below the range of the steam
// service.
TEST_F(Type624Test, AValueThatIsNotANumberEndsAsASearchWithoutSolution) {
  for (int index : {9, 11}) {
    SCOPED_TRACE(index);
    std::vector<double> inputs = kSpray;
    inputs[index - 1] = std::nan("");
    const int unit = addHumidifier(1, kSpray);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.output(unit, 1), 35.0);
    EXPECT_EQ(kernel.output(unit, 2), 0.005);
    EXPECT_EQ(kernel.output(unit, 7), 100.0);
    EXPECT_EQ(kernel.output(unit, 10), 0.0);
    EXPECT_EQ(kernel.output(unit, 13), 101.0);
    kernel.endOfStep(unit);
    ASSERT_EQ(kernel.messages(unit).size(), 1u);
    EXPECT_EQ(kernel.messages(unit)[0].text, kNoSolution);
  }
}

// Air whose vapour pressure reaches the air pressure has no humidity ratio: a warning, and the
// outputs stay. Air at 101 °C and 100 % at 1 atm, and saturated air at 80 °C whose vapour pressure
// equals the air pressure to the last bit (the pressure input set so that input x 101.325 is the
// saturation pressure the steam property service gives).
TEST_F(Type624Test, AirWhoseVapourPressureReachesTheAirPressureIsNotComputed) {
  double state[7] = {80.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(15, state), vornax::steam::Status::Ok);
  const double pVapour_kPa = state[1] * 1000.0 * 100.0 / 100.0;
  double exactly_atm = pVapour_kPa / 101.325;
  while (exactly_atm * 101.325 < pVapour_kPa) exactly_atm = std::nextafter(exactly_atm, 2.0);
  while (exactly_atm * 101.325 > pVapour_kPa) exactly_atm = std::nextafter(exactly_atm, 0.0);
  ASSERT_EQ(exactly_atm * 101.325, pVapour_kPa);
  struct Case {
    double t, p_atm;
  };
  for (const Case& c : {Case{101.0, 1.0}, Case{80.0, exactly_atm}}) {
    SCOPED_TRACE(c.t);
    const int unit = addHumidifier(2);
    kernel.compute(unit, kSteam);
    const std::vector<double> before = kernel.outputs(unit);
    std::vector<double> saturated = kSteam;
    saturated[0] = c.t;
    saturated[2] = 100.0;
    saturated[4] = c.p_atm;
    kernel.compute(unit, saturated);
    EXPECT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(unit), before);
    const std::vector<Report> messages = kernel.messages(unit);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, "Warning");
  }
}

// Two units share the component's storage: each computes in its own humidity mode.
TEST_F(Type624Test, TwoUnitsKeepTheirOwnHumidityModes) {
  const int byRatio = addHumidifier(1, kSpray);
  const int byHumidity = addHumidifier(2);
  for (int round = 0; round < 2; ++round) {
    kernel.compute(byRatio, kSpray);
    kernel.compute(byHumidity, kSteam);
    EXPECT_NEAR(kernel.output(byRatio, 1), 22.899063260790705, kTolTemperature_C);
    EXPECT_NEAR(kernel.output(byHumidity, 3), 50.0, 1e-9);
  }
  EXPECT_FALSE(kernel.errorFound());
}

TEST_F(Type624Test, ReportsEveryBadInputAndSetsNoOutput) {
  const int unit = addHumidifier(2);
  kernel.compute(unit, kSteam);
  expectBadInputs(kernel, unit, {20.0, -0.1, -1.0, -1.0, 0.0, 110.0, -1.0, -1.0, -1.0, 1.0, -1.0},
                  {{2, "The inlet air humidity ratio is negative."},
                   {3, "The inlet air relative humidity is negative."},
                   {4, "The inlet air flow rate is negative."},
                   {5, "The inlet air pressure must be greater than 0."},
                   {5, "The inlet air pressure must be greater than than the pressure drop."},
                   {7, "The inlet steam flow rate is negative."},
                   {8, "The inlet steam pressure is negative."},
                   {9, "The inlet steam enthalpy is negative."},
                   {11, "The desired outlet relative humidity is negative."}});
  // The pressure is checked in kPa (atm x 101.325) against the drop of 0.1 kPa.
  std::vector<double> inputs = kSteam;
  inputs[4] = 0.0009;
  inputs[10] = 100.5;
  expectBadInputs(kernel, unit, inputs,
                  {{5, "The inlet air pressure must be greater than than the pressure drop."},
                   {11, "The desired outlet relative humidity is greater than 100%."}});
  const int ratio = addHumidifier(1);
  inputs = kSteam;
  inputs[10] = -0.001;
  expectBadInputs(kernel, ratio, inputs, {{11, "The desired outlet humidity ratio is negative."}});
}

}  // namespace
