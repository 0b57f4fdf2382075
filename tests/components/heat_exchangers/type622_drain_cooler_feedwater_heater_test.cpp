// Closed feedwater heater with drain cooler. Expected states are IAPWS-IF97 values from
// python3-iapws 1.5.2 (IAPWS97(P=, T=), (P=, h=), (P=, x=)), combined by hand with the heater's
// rules: the target T_t = min(T_sat,c - 0.001, T_sat - dT), Q = m_c (h_t - h_c), the drain at
// T_d = min(T_c + dT_dc, T_sat - 0.001) and the steam pressure, m_s = max(0, Q / (h_s - h_d)), the
// zone split Q_ds = m_s (h_s - h_g). The steam is at 1 MPa (T_sat = 179.886 °C) and the
// feedwater at 5 MPa and 100 °C throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "components/heat_exchangers/closed_heater_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

// python3-iapws: h(1 MPa, 250 °C), T_sat(1 MPa), h(5 MPa, 100 °C), h(5 MPa, T_sat(1 MPa) - 3),
// h(1 MPa, 110 °C), h(1 MPa, T_sat - 0.001).
constexpr double kHSteam_1MPa_250C = 2943.2221652336634;
constexpr double kTSat_1MPa = 179.88563239146663;
constexpr double kHFeed_5MPa_100C = 422.78187511925773;
constexpr double kHTarget = 751.5714571050437;
constexpr double kHDrain_110C = 461.986692615126;
constexpr double kHDrain_JustBelowSaturation = 762.6784392253361;
constexpr double kTTarget = kTSat_1MPa - 3.0;
constexpr double kHeatToTarget = 10000.0 * (kHTarget - kHFeed_5MPa_100C);
constexpr double kEffectiveness = 0.9624463134334471;

// Inputs: steam T, flow, p, h; feedwater T, flow, p, h; terminal and drain cooler differences.
std::vector<double> heaterInputs(double steamFlow, double hSteam, double feedFlow,
                                 double drainCooler, double pFeed = 5000.0,
                                 double hFeed = kHFeed_5MPa_100C) {
  return {0.0, steamFlow, 1000.0, hSteam, 0.0, feedFlow, pFeed, hFeed, 3.0, drainCooler};
}

const std::vector<double> kStartInputs = {
    250.0, 40.0, 1000.0, kHSteam_1MPa_250C, 100.0, 30.0, 5000.0, kHFeed_5MPa_100C, 3.0, 10.0};

class Type622Test : public vornax::testing::ClosedHeaterTest {
 protected:
  Type622Test() : ClosedHeaterTest(622, 1e5, kStartInputs) {}
};

TEST_F(Type622Test, DeclaresItsInterfaceAndStartsWithTheInletStates) {
  vornax::testing::expectInterface(
      kernel, heater, 1, {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "DT1", "DT1"},
      {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "PW1", "TE1", "TE1", "TE1", "DM1",
       "MF1", "DM1"});
  std::vector<double> expected = {250.0, 0.0, 1000.0, kHSteam_1MPa_250C,
                                  100.0, 0.0, 5000.0, kHFeed_5MPa_100C};
  expected.resize(15, 0.0);
  EXPECT_EQ(kernel.outputs(heater), expected);
  EXPECT_TRUE(kernel.reports(heater).empty());
}

TEST(Type622Parameter, ANegativeMaximumIsFatal) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = kernel.addUnit(622, {-1.0});
  kernel.initialize(heater, kStartInputs);
  const auto reports = kernel.reports(heater);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::BadParameter);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].text, "The maximum steam flow rate cannot be negative.");
}

TEST_F(Type622Test, EveryBadInputIsReportedAndNoOutputChanges) {
  const auto before = kernel.outputs(heater);
  kernel.compute(heater, {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, 0.0});
  EXPECT_EQ(kernel.outputs(heater), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
  expectFatalReports(kernel.reports(heater), Report::Kind::BadInput,
                     {{2, "The steam flow rate is negative."},
                      {3, "The steam pressure is negative."},
                      {4, "The steam enthalpy is negative."},
                      {6, "The condensate flow rate is negative."},
                      {7, "The condensate pressure is negative."},
                      {8, "The condensate enthalpy is negative."},
                      {10, "The drain cooler temperature difference must be greater than 0."}});
}

TEST_F(Type622Test, TheDrainCoolerDifferenceFailsAtZeroAndBelowOnly) {
  const double values[] = {-5.0, 0.0, 1e-9, std::numeric_limits<double>::quiet_NaN()};
  const bool fails[] = {true, true, false, false};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    kernel.clearErrors();
    kernel.compute(heater, heaterInputs(0.0, kHSteam_1MPa_250C, 0.0, values[i]));
    const auto reports = kernel.reports(heater);
    EXPECT_EQ(!reports.empty(), fails[i]) << "difference " << values[i];
  }
}

// One heating case: maximum steam flow, inputs and the expected outputs 1 to 13.
struct HeatingCase {
  const char* name;
  double maximumSteam;
  std::vector<double> inputs;
  std::vector<double> expected;
};
void PrintTo(const HeatingCase& c, std::ostream* os) {
  *os << c.name;
}

const HeatingCase kHeatingCases[] = {
    // The drain leaves 10 K above the feedwater inlet: pinch 1 is the drain cooler difference,
    // and the steam drawn is Q / (h_s - h(1 MPa, 110 °C)), less than to saturated liquid.
    {"DrainCooledToItsSetDifference",
     1e5,
     heaterInputs(1325.104310389382, kHSteam_1MPa_250C, 10000.0, 10.0),
     {110.0, 1325.104310389382, 1000.0, kHDrain_110C, kTTarget, 10000.0, 5000.0, kHTarget,
      kHeatToTarget, 10.0, 8.039315865484753, 73.11436760853371, kEffectiveness}},
    // A difference that would put the drain above saturation: it leaves 0.001 K below.
    {"DrainNoWarmerThanJustBelowSaturation",
     1e5,
     heaterInputs(1507.8330146016542, kHSteam_1MPa_250C, 10000.0, 100.0),
     {kTSat_1MPa - 0.001, 1507.8330146016542, 1000.0, kHDrain_JustBelowSaturation, kTTarget,
      10000.0, 5000.0, kHTarget, kHeatToTarget, 79.88463239146662, 8.735784764684752,
      73.11436760853371, kEffectiveness}},
    // Very wet steam, h_t < h_s = 760 < h_d: the quotient is negative and no steam is drawn,
    // while the heat to the target stays reported.
    {"VeryWetSteamDrawsNone",
     1e5,
     heaterInputs(0.0, 760.0, 10000.0, 100.0),
     {kTSat_1MPa - 0.001, 0.0, 1000.0, kHDrain_JustBelowSaturation, kTTarget, 10000.0, 5000.0,
      kHTarget, kHeatToTarget, 79.88463239146662, 3.0, 2.3908043582605956, kEffectiveness}},
    // Demand above the maximum: Q = m_max (h_s - h_d) and the feedwater stays below the target.
    {"DemandAboveTheMaximum",
     500.0,
     heaterInputs(500.0, kHSteam_1MPa_250C, 10000.0, 10.0),
     {110.0, 500.0, 1000.0, kHDrain_110C, 129.35277129954056, 10000.0, 5000.0, 546.8436487501846,
      1240617.7363092687, 10.0, 52.48744954339429, 120.64722870045978, kEffectiveness}},
    // Liquid "steam" (h_s = 700 < h_t) takes the maximum-flow branch, which the drain cooler
    // does not change: the drain is h_s - Q / m_max, as in the heater without one.
    {"SteamCannotReachTheTarget",
     5000.0,
     {0.0, 5000.0, 1000.0, 700.0, 0.0, 1000.0, 5000.0, kHFeed_5MPa_100C, 3.0, 10.0},
     {150.38689583896968, 5000.0, 1000.0, 634.2420836028429, 176.8856323914667, 1000.0, 5000.0,
      751.5714571050437, 328789.5819857859, 50.38689583896968, 3.0, -11.315562502347063,
      kEffectiveness}},
};

class Type622Heating : public ::testing::TestWithParam<HeatingCase> {};

TEST_P(Type622Heating, MatchesTheReference) {
  const HeatingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  vornax::testing::expectHeatingCall(kernel, 622, c.maximumSteam, kStartInputs, c.inputs,
                                     c.expected);
}

INSTANTIATE_TEST_SUITE_P(Type622, Type622Heating, ::testing::ValuesIn(kHeatingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Type622Test, IdleStatesPassTheInletStatesAfterAHeatingCall) {
  // A heating call first, so that stale heating outputs would show.
  kernel.compute(heater, heaterInputs(1325.1, kHSteam_1MPa_250C, 10000.0, 10.0));
  ASSERT_GT(kernel.output(heater, 9), 0.0);
  struct Idle {
    const char* name;
    std::vector<double> inputs;
    double tSteam;  // T(1 MPa, h_s), python3-iapws
    double feedFlowOut;
  };
  const Idle cases[] = {
      {"NoFeedwaterFlow", heaterInputs(50.0, kHSteam_1MPa_250C, 0.0, 10.0), 250.0, 0.0},
      {"SteamNoRicherThanTheFeedwater", heaterInputs(50.0, 400.0, 900.0, 10.0), 95.30493965651146,
       900.0},
  };
  for (const Idle& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(heater, c.inputs);
    const std::vector<double> expected = {
        c.tSteam,         0.0, 1000.0, c.inputs[3], 100.0, c.feedFlowOut, 5000.0,
        kHFeed_5MPa_100C, 0.0, 0.0,    0.0,         0.0,   0.0,           c.inputs[1]};
    vornax::testing::expectOutputsClose(kernel, heater, expected);
  }
}

TEST_F(Type622Test, KeepsTheWatchAndThePinchWarnings) {
  // Draws 1325.1 kg/h, receives 1000 kg/h: counted at every step, reported at the last call.
  for (int i = 0; i < 2; ++i) step(heaterInputs(1000.0, kHSteam_1MPa_250C, 10000.0, 10.0));
  EXPECT_EQ(kernel.output(heater, 15), 2.0);
  EXPECT_TRUE(kernel.messages(heater).empty());
  // Liquid "steam" draws the maximum, received in full: the third pinch is negative and warned
  // about, and the step is not counted.
  step({0.0, 1e5, 1000.0, 700.0, 0.0, 1000.0, 5000.0, kHFeed_5MPa_100C, 3.0, 10.0});
  EXPECT_EQ(kernel.output(heater, 15), 2.0);
  kernel.lastCall(heater);
  const auto messages = kernel.messages(heater);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_EQ(messages[0].text,
            "The closed feedwater heater model has reported that the calculated value of the third "
            "pinchpoint temperature difference is less than zero.  The terminal temperature will "
            "have to be adjusted to avoid this physical impossibility.");
  EXPECT_EQ(messages[1].severity, "WARNING");
  EXPECT_EQ(messages[1].text,
            "Closed feedwater heater mass balance failed during 2 timesteps. Please check the "
            "connections.");
}

TEST_F(Type622Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(heater, heaterInputs(1000.0, kHSteam_1MPa_250C, 10000.0, 10.0));
  const auto before = kernel.outputs(heater);
  kernel.failService(Service::Steam);
  kernel.compute(heater, heaterInputs(7.0, kHSteam_1MPa_250C, 900.0, 10.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(heater), before);
}

}  // namespace
