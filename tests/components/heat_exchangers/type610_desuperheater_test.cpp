// Desuperheating heat exchanger. Steam at 1 MPa and 300 °C (T_sat = 179.886 °C) cooled by a sink
// of specific heat 4.19 kJ/(kg K), pinch 10 K, approach 5 K unless a case says otherwise. Expected
// values by hand from IAPWS-IF97 as python3-iapws 1.5.2 gives it (regions 1, 2 and the saturation
// line; T(p, h) by Newton iteration on the basic equation, started from the backward equation),
// with the exchanger's rules: target T_sat + max(0.001, dT_a), Q = m_s (h_s - h_t), the counterflow
// cold-end then hot-end corrections, and the parallel-flow search rerun step by step (200, 50,
// 12.5, ... kJ/kg, stopping at a feasible state once the step is 0.1 or less).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::expectFatalReports;
using vornax::testing::expectStartTimeReports;
using vornax::testing::ScriptedKernel;

constexpr double kHSteam_1MPa_300C = 3051.703185584021;
constexpr double kTSat_1MPa = 179.88563239146663;
constexpr double kSinkCp = 4.19;

// Parameters: pinch, sink specific heat, approach, configuration.
std::vector<double> parameters(double configuration, double approach = 5.0) {
  return {10.0, kSinkCp, approach, configuration};
}
// Inputs: sink T, flow; steam T (start only), flow, pressure, enthalpy.
std::vector<double> inputs(double tSink, double sinkFlow, double steamFlow = 1000.0,
                           double hSteam = kHSteam_1MPa_300C) {
  return {tSink, sinkFlow, 0.0, steamFlow, 1000.0, hSteam};
}
const std::vector<double> kStartInputs = {15.0, 50.0, 300.0, 60.0, 1000.0, kHSteam_1MPa_300C};

TEST(Type610, DeclaresItsInterfaceAndStartsWithTheInletStates) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(610, parameters(1));
  kernel.initialize(unit, kStartInputs);
  vornax::testing::expectInterface(kernel, unit, 4, {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1"},
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1"});
  EXPECT_EQ(kernel.outputs(unit),
            (std::vector<double>{15.0, 0.0, 300.0, 0.0, 1000.0, kHSteam_1MPa_300C, 0.0}));
  EXPECT_TRUE(kernel.reports(unit).empty());
}

TEST(Type610, BadParametersAreFatalWithTheirMessages) {
  struct Case {
    std::vector<double> parameters;
    int index;
    const char* text;
  };
  const Case cases[] = {
      {{-0.1, kSinkCp, 5.0, 1.0}, 1, "The pinchpoint temperature cannot be less than 0."},
      {{10.0, -1.0, 5.0, 1.0}, 2, "The specific heat of the sink fluid cannot be less than 0."},
      // A specific heat of 0 would divide by zero: it fails as well, with the same message.
      {{10.0, 0.0, 5.0, 1.0}, 2, "The specific heat of the sink fluid cannot be less than 0."},
      {{10.0, kSinkCp, -1.0, 1.0}, 3, "The approach cannot be less than 0."},
      {{10.0, kSinkCp, 5.0, 0.89}, 4, "The heat exchanger configuration cannot be less than 1."},
      {{10.0, kSinkCp, 5.0, 2.9}, 4, "The heat exchanger configuration cannot be greater than 2."},
  };
  for (const Case& c : cases) {
    expectStartTimeReports(VORNAX_COMPONENT_LIBRARY, 610, c.parameters, kStartInputs,
                           {{c.index, c.text}});
  }
  // Edge values that pass: pinch and approach 0, configuration 0.9 (taken as 1) and 2.89 (as 2).
  for (const auto& p :
       {std::vector<double>{0.0, kSinkCp, 0.0, 0.9}, std::vector<double>{10.0, 1e-9, 5.0, 2.89}}) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(610, p);
    kernel.initialize(unit, kStartInputs);
    EXPECT_TRUE(kernel.reports(unit).empty());
  }
}

TEST(Type610, EveryBadInputIsReportedAndNoOutputChanges) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(610, parameters(1));
  kernel.initialize(unit, kStartInputs);
  const auto before = kernel.outputs(unit);
  kernel.compute(unit, {20.0, -1.0, 0.0, -1.0, 0.0, 0.0});
  EXPECT_EQ(kernel.outputs(unit), before);
  expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                     {{2, "The sink fluid inlet flow rate is negative."},
                      {4, "The steam inlet flow rate is negative."},
                      {5, "The steam pressure must be greater than 0."},
                      {6, "The steam enthalpy must be greater than 0."}});
}

struct DesuperheatingCase {
  const char* name;
  std::vector<double> parameters;
  std::vector<double> inputs;
  double tSinkOut, tSteamOut, hSteamOut, heat;
};
void PrintTo(const DesuperheatingCase& c, std::ostream* os) {
  *os << c.name;
}

const DesuperheatingCase kCases[] = {
    // The steam reaches the target T_sat + 5 and neither end binds.
    {"CounterflowReachesTheTarget", parameters(1), inputs(20.0, 10000.0), 26.2362974976867,
     kTSat_1MPa + 5.0, 2790.4023204309483, 261300.86515307266},
    // A sink barely colder than the target: the steam leaves dT_p above the sink inlet.
    {"CounterflowColdEndBinds", parameters(1), inputs(180.0, 100000.0), 180.59232279775372, 190.0,
     2803.5199333252135, 248183.25225880745},
    // A small sink flow: the sink leaves dT_p below the steam inlet, the steam keeps superheat.
    {"CounterflowHotEndBinds", parameters(1), inputs(20.0, 100.0), 290.0, 247.9003044158875,
     2938.573185584021, 113130.0},
    // Approach 0: the target is 0.001 K above saturation.
    {"ApproachZeroStopsJustAboveSaturation", parameters(1, 0.0), inputs(20.0, 10000.0),
     26.553244222624375, kTSat_1MPa + 0.001, 2777.1222526560596, 274580.9329279614},
    // Parallel flow with the outlets far apart: the first solution stands.
    {"ParallelFlowFirstSolutionStands", parameters(2), inputs(20.0, 10000.0), 26.2362974976867,
     kTSat_1MPa + 5.0, 2790.4023204309483, 261300.86515307266},
    // Parallel flow with a small sink flow: the outlet enthalpy is raised 200, 50, 12.5, ...
    // to the lowest value that keeps the outlets 10 K apart (16 passes).
    {"ParallelFlowSearchesUpwards", parameters(2), inputs(20.0, 300.0), 192.64419711859398,
     202.65516072273078, 2834.6894298059483, 217013.75577807266},
    // Configuration 1.95 is taken as 2 (integer part of 2.05).
    {"ConfigurationIsTruncatedAfterATenth", parameters(1.95), inputs(20.0, 300.0),
     192.64419711859398, 202.65516072273078, 2834.6894298059483, 217013.75577807266},
};

class Type610Desuperheating : public ::testing::TestWithParam<DesuperheatingCase> {};

TEST_P(Type610Desuperheating, MatchesTheReferenceAndBalances) {
  const DesuperheatingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(610, c.parameters);
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  const std::vector<double> expected = {c.tSinkOut, c.inputs[1], c.tSteamOut, c.inputs[3],
                                        1000.0,     c.hSteamOut, c.heat};
  vornax::testing::expectOutputsClose(kernel, unit, expected);
  // Both balances close on the reported heat.
  expectClose(kernel.output(unit, 7), c.inputs[3] * (c.inputs[5] - kernel.output(unit, 6)),
              "steam side");
  expectClose(kernel.output(unit, 7),
              c.inputs[1] * kSinkCp * (kernel.output(unit, 1) - c.inputs[0]), "sink side");
  // Every end keeps the pinch (to the rounding of the corrections).
  const double tSteamIn = 300.0;
  if (c.parameters[3] < 1.5) {
    EXPECT_GE(kernel.output(unit, 3) - c.inputs[0], 10.0 - 1e-6);
    EXPECT_GE(tSteamIn - kernel.output(unit, 1), 10.0 - 1e-6);
  } else {
    EXPECT_GE(kernel.output(unit, 3) - kernel.output(unit, 1), 10.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Type610, Type610Desuperheating, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In counterflow and in parallel flow (where a search would otherwise find a little heat).
class Type610Off : public ::testing::TestWithParam<double> {};

TEST_P(Type610Off, OffStatesPassTheSteamInletStateAfterAHeatingCall) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(610, parameters(GetParam()));
  kernel.initialize(unit, kStartInputs);
  // The kernel's T(1 MPa, h_s): a sink 10 K below it lies exactly the pinch below the steam.
  double steamIn[7] = {0.0, 1.0, kHSteam_1MPa_300C, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(23, steamIn), vornax::steam::Status::Ok);
  struct Off {
    const char* name;
    std::vector<double> inputs;
    double tSteam;  // T(1 MPa, h_s)
  };
  // h_g(1 MPa) = 2777.1195: saturated steam, and wet steam, have nothing to desuperheat.
  const Off cases[] = {
      {"NoSinkFlow", inputs(20.0, 0.0), 300.0},
      {"NoSteamFlow", inputs(20.0, 10000.0, 0.0), 300.0},
      {"SaturatedSteam", inputs(20.0, 10000.0, 1000.0, 2777.1195376846617), kTSat_1MPa},
      {"WetSteam", inputs(20.0, 10000.0, 1000.0, 2500.0), kTSat_1MPa},
      {"SinkWithinThePinchOfTheSteam", inputs(295.0, 10000.0), 300.0},
      {"SinkExactlyThePinchBelowTheSteam", inputs(steamIn[0] - 10.0, 10000.0), 300.0},
  };
  for (const Off& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(unit, inputs(20.0, 10000.0));
    ASSERT_GT(kernel.output(unit, 7), 0.0);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double> expected = {c.inputs[0], c.inputs[1], c.tSteam, c.inputs[3],
                                          1000.0,      c.inputs[5], 0.0};
    vornax::testing::expectOutputsClose(kernel, unit, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Type610, Type610Off, ::testing::Values(1.0, 2.0), [](const auto& info) {
  return info.param < 1.5 ? "Counterflow" : "Parallel";
});

// The steam pressure is an input in kPa: steam at 2 MPa and 300 °C cooled to T_sat(2 MPa) + 5 =
// 217.385 °C by 10000 kg/h of sink at 20 °C (python3-iapws: h(2 MPa, 300 °C) = 3024.252 and
// h(2 MPa, 217.385 °C) = 2813.874 kJ/kg).
TEST(Type610, SteamAt2MPaReachesItsTarget) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(610, parameters(1));
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, {20.0, 10000.0, 0.0, 1000.0, 2000.0, 3024.251875761745});
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  vornax::testing::expectOutputsClose(kernel, unit,
                                      {25.02095602592522, 10000.0, 212.38453531849052 + 5.0, 1000.0,
                                       2000.0, 2813.8738182754782, 210378.0574862667});
}

// Parallel flow whose first solution leaves the outlets exactly the pinch apart stands as it is;
// a pinch 0.01 K larger sends the search up, to a little less heat. The pinch is the kernel's
// own difference of the first solution, so that it sits on it to the bit.
TEST(Type610, ParallelOutletsExactlyThePinchApartStand) {
  double saturated[7] = {0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, saturated), vornax::steam::Status::Ok);
  double target[7] = {saturated[0] + 5.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(12, target), vornax::steam::Status::Ok);
  const double heat = 1000.0 * (kHSteam_1MPa_300C - target[2]);
  const double tSinkOut = 20.0 + heat / (1000.0 * kSinkCp);
  const double pinch = target[0] - tSinkOut;
  for (const double p : {pinch, pinch + 0.01}) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(610, {p, kSinkCp, 5.0, 2.0});
    kernel.initialize(unit, kStartInputs);
    kernel.compute(unit, inputs(20.0, 1000.0));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
    if (p == pinch) {
      EXPECT_EQ(kernel.output(unit, 7), heat);
    } else {
      EXPECT_LT(kernel.output(unit, 7), heat);
    }
  }
}

TEST(Type610, AFailedPropertyCallInTheSearchLeavesTheOutputsAsTheyWere) {
  // Steam at 1995 °C and a tiny sink flow: the parallel-flow search steps past the steam inlet
  // enthalpy in steps of 200 kJ/kg, beyond the property range (2000 °C), and the kernel reports
  // the state. The same inlets in counterflow compute.
  const double hSteam_1MPa_1995C = 7362.0;
  const auto hotSteam = inputs(20.0, 1.0, 1000.0, hSteam_1MPa_1995C);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int counterflow = kernel.addUnit(610, parameters(1));
  const int parallel = kernel.addUnit(610, parameters(2));
  kernel.initialize(counterflow, kStartInputs);
  kernel.initialize(parallel, kStartInputs);
  kernel.compute(counterflow, hotSteam);
  ASSERT_FALSE(kernel.errorFound());
  kernel.compute(parallel, inputs(20.0, 10000.0));
  const auto before = kernel.outputs(parallel);
  kernel.compute(parallel, hotSteam);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(parallel), before);
}

}  // namespace
